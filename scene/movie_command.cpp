// The movie command: volume, the file by quality and edition, and the player's start.
#include "scene/movie_command.h"

#include <algorithm>
#include <cstdio>

#include "core/globals.h"
#include "core/report.h"
#include "core/settings.h"
#include "graphics/movie.h"
#include "platform/text.h"
#include "scene/system_save.h"
#include "sound/frontend.h"

namespace {

constexpr int32_t kSystemVariableCount = 1024;
constexpr uint32_t kMovieFileNameSize = 260;

}  // namespace

int32_t MovieCommandVolume() {
  if (!gSettings.allSound.load() || !gSettings.bgm.load()) return 0;
  // 256 stands for full volume in both settings, so 128 and 128 give 64.
  return std::clamp(gSettings.allVolume.load() * gSettings.bgmVolume.load() / 256, 0, 256);
}

bool MovieFileName(const char* name, int32_t movLv, int32_t firstEdition, char* out, uint32_t size) {
  // The digit does not follow the setting's order: 1 gives "1", 2 gives "0", everything else "2".
  // Name "op" with setting 2 in the first edition becomes "AM\op0.pak".
  const char* quality = movLv == 1 ? "1" : movLv == 2 ? "0" : "2";
  const int n = std::snprintf(out, size, "%s%s%s.pak", firstEdition == 1 ? "AM\\" : "", name ? name : "", quality);
  // snprintf returns the length it wanted to write, without the terminator, so a result equal to
  // size already means a cut name.
  return n >= 0 && static_cast<uint32_t>(n) < size;
}

void PlayMovie(const char* name, int32_t skipVariable) {
  const int32_t volume = MovieCommandVolume();
  StopVoice(0, 0);
  StopAllSounds();
  // One player at a time: one left from before is stopped and let go first.
  if (gMoviePlayer) {
    StopMovie(gMoviePlayer);
    MovieObjectDelete(gMoviePlayer, 1);
    gMoviePlayer = nullptr;
  }
  auto* player = new MoviePlayer;
  MovieObjectInit(player);
  // An index outside 0 to 1023 is replaced by variable 0 and logged; the movie still plays.
  if (skipVariable < 0 || skipVariable >= kSystemVariableCount) {
    DebugLog("PlayMovie: skip variable %d is no system variable; the movie may be skipped\n", skipVariable);
    skipVariable = 0;
  }
  player->skipVariable = skipVariable;
  char file[kMovieFileNameSize];
  const bool fits = MovieFileName(name, gSettings.movLv, gFirstEditionScript, file, sizeof file);
  // gMoviePlayer takes the player only after a successful start. On failure it stays null, and the
  // local player is stopped and deleted below.
  if (fits && StartMovie(player, file, gMainWindow, volume)) {
    gMoviePlayer = player;
    return;
  }
  WarningBox(nullptr, SJIS("動画再生に失敗しました[%s]"), name ? name : "");
  StopMovie(player);
  MovieObjectDelete(player, 1);
}
