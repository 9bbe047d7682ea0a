// The characters on the stage (placeholder until the stage is built).
#pragma once
#include <cstdint>

// 1 when every slot in use is idle (nothing is fading or waiting).
int32_t AreCharasSettled();
