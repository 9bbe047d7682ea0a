// The game command table in its fixed order, and its binding.
#include "scene/commands.h"

#include "scene/script_host.h"

using namespace game_commands;

// Maps each script command to its handler purely by position, so the order is part of the contract
// with the scripts: inserting, removing or swapping an entry would send existing calls to the
// wrong handler. A call arrives as a call block, the handler at that position runs, and its return
// value goes back to the script machine. Some handlers fill two positions, such as PlayBgmCmd at
// 30 and 104, and both must stay because each has its own id. A new command belongs after position
// 115, just before the closing null, with kGameCommandCount raised to match.
const ScriptFunc gGameCommandTable[kGameCommandCount + 1] = {
    PrintEx,                     // 0 printEx
    PrintEx,                     // 1 AVG_PrintEx2
    ShowText,                    // 2
    ShowTextVoiceCut,            // 3
    StopTimedQuakeCmd,           // 4
    ShowTextNoWait,              // 5
    WaitPageDone,                // 6
    WaitClick,                   // 7
    SetScriptAutoModeCmd,        // 8
    SetVoiceSpeakerCmd,          // 9
    PlayVoiceCmd,                // 10
    PlayVoiceEx,                 // 11
    WaitVoice,                   // 12
    StopVoiceCmd,                // 13
    OpenWindow,                  // 14 AVG_OpenMessageWindow
    CloseWindow,                 // 15 AVG_CloseMessageWindow
    SetSpeaker,                  // 16
    SetSpeakerNameCmd,           // 17
    ShowBackgroundCmd,           // 18
    ShowBackgroundKeep,          // 19
    ShowPictureV,                // 20
    ShowPictureH,                // 21
    Quake,                       // 22
    StopQuakeCmd,                // 23
    StartColorToneEx,            // 24
    StartColorToneCmd,           // 25
    ShowChara,                   // 26
    ShowCharaNoWait,             // 27
    HideCharaCmd,                // 28
    HideCharaNow,                // 29
    PlayBgmCmd,                  // 30
    StopBgmCmd,                  // 31
    NoOperation,                 // 32
    FadeBgmVolumeCmd,            // 33
    WaitBgmSteady,               // 34
    WaitBgmStopped,              // 35
    PlaySeCmd,                   // 36
    PlaySe2,                     // 37
    StopSe2,                     // 38
    FadeSe2,                     // 39
    WaitSe2,                     // 40
    WaitSe2Fade,                 // 41
    SetTimeOfDay,                // 42
    SetFilterLevel,              // 43
    SetToneCurve,                // 44
    StartWeatherCmd,             // 45
    SetWeather,                  // 46
    StopWeatherCmd,              // 47
    OpenImageLayer,              // 48
    OpenAnimationLayer,          // 49
    OpenAviLayer,                // 50
    TickOverlayLayer,            // 51
    ReleaseOverlayLayerCmd,      // 52
    CheckOverlayLayerSprite,     // 53
    PlayOverlayLayerAnimation,   // 54
    SetOverlayLayerVisibleCmd,   // 55
    SetOverlayLayerPriorityCmd,  // 56
    FadeOverlayLayerCmd,         // 57
    SetOverlayLayerModeCmd,      // 58
    SetOverlayLayerColorCmd,     // 59
    SetOverlayLayerPosCmd,       // 60
    SetOverlayLayerRectCmd,      // 61
    SetOverlayLayerSizeCmd,      // 62
    SetOverlayLayerScaleCmd,     // 63
    SetOverlayLayerRotationCmd,  // 64
    PlayMovieCmd,                // 65
    Wait,                        // 66
    StartTimer,                  // 67
    WaitTimer,                   // 68
    EndGame,                     // 69
    GetSystemVariableCmd,        // 70
    SetSystemVariableCmd,        // 71
    SetBacklogVoiceOffCmd,       // 72
    SetSeenA,                    // 73
    SetSeenB,                    // 74
    ShowCalendarCmd,             // 75
    GetTimer,                    // 76
    IsSkippingCmd,               // 77
    IsAdvanceDue,                // 78
    ForceRedraw,                 // 79
    AddChoiceCmd,                // 80
    ShowChoicesCmd,              // 81
    PanBg,                       // 82
    ZoomBg,                      // 83
    RotateBg,                    // 84
    WaitBgTween,                 // 85
    PauseBgTweensCmd,            // 86
    AddVoiceOffset,              // 87
    SetCharaCmd,                 // 88
    SetCharaXCmd,                // 89
    SetCharaFade,                // 90
    StopSkipAuto,                // 91
    SetPanelModeCmd,             // 92
    SetWindowAutoHideCmd,        // 93
    IsReplayMode,                // 94
    SetSpeakerEx,                // 95
    SetSpeakerNameEx,            // 96
    ShowBackgroundEx,            // 97
    ShowBackgroundKeepEx,        // 98
    ShowPictureVEx,              // 99
    ShowPictureHEx,              // 100
    StartWeatherEx,              // 101
    SetWeatherEx,                // 102
    QuakeEx,                     // 103
    PlayBgmCmd,                  // 104 AVG_PlayBgm2
    FadeOutWindow,               // 105
    FadeInWindow,                // 106
    FadeVoice,                   // 107
    WaitEx,                      // 108
    TreatNextLinesRead,          // 109
    IsSkipActiveCmd,             // 110
    WaitVoiceTime,               // 111
    EyeCatch,                    // 112
    InfoAdditionalContent,       // 113
    Trophy,                      // 114
    NoOperation,                 // 115 AVG_NoOperation2
    nullptr,
};

// Only the address of the first entry is passed, not a length, so the end is recognised by the
// null entry. A null placed earlier would cut the binding short: at position 40 it would leave 40
// to 115 without handlers. To retire a command, put NoOperation in its place, as position 32 does,
// and the later ids stay put. Ids follow by addition: if the first were 500, EndGame at position
// 69 would get 569. The table is constant and lives for the whole run, so the pointer stays valid
// and binding again passes the same entries.
void BindGameCommands() { SetGameCommandTable(gGameCommandTable); }
