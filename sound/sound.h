// The sound layer's public header: start-up, shutdown and the per-frame update of the front end.
#pragma once
#include "sound/frontend.h"
