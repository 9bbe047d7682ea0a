// The backlog (placeholder until it is built): the voice player's report of the last voice.
#pragma once
#include <cstdint>

void RememberLastVoice(int32_t speaker, int32_t number, int32_t character, int32_t volume);
