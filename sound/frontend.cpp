// The sound front end: start-up, shutdown and the per-frame update (channels come later).
#include "sound/frontend.h"

void InitSound() {}

void ShutdownSound() {}

void UpdateSound() {}
