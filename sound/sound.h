// The sound layer's public header: the front end, the manager and the sound objects.
#pragma once
#include "sound/drama_marker.h"
#include "sound/frontend.h"
#include "sound/manager.h"
#include "sound/sound_object.h"
