// The movie player on GStreamer: playbin with an appsink for the picture, the latest-frame slot,
// frames taken by time, and the lazy start of GStreamer itself.
#include "platform/media.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cstring>

#include "platform/debug.h"
#include "platform/window.h"

namespace plat {

namespace {

// A failed start stays at -1 and is not tried again, so every later open fails at once.
int gStartState = 0;  // 0 not tried, 1 running, -1 failed

// playbin's flags: video, audio, soft volume.
constexpr guint kPlayVideo = 0x1, kPlayAudio = 0x2, kPlaySoftVolume = 0x10;
// How long an open may take to preroll, and how long a frame player waits for a due picture.
constexpr GstClockTime kPrerollWait = 10 * GST_SECOND;
// Upper bound of one pull in MediaFrameAt, which blocks the calling thread for that long when
// decoding is behind.
constexpr GstClockTime kFrameWait = 100 * GST_MSECOND;
constexpr guint kFrameQueue = 4;

void Debug(const std::string& text) { DebugOutput(text.c_str()); }

// Whole milliseconds, cut down: 41,700,000 ns gives 41. A buffer without a timestamp counts as
// time 0.
int64_t SampleTimeMs(GstSample* sample) {
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer)) return 0;
  return static_cast<int64_t>(GST_BUFFER_PTS(buffer) / GST_MSECOND);
}

// Maps a sample's picture and hands rows, size and pitch to use; false when it is not a BGRA picture.
template <typename Use>
bool WithPicture(GstSample* sample, Use use) {
  GstCaps* caps = gst_sample_get_caps(sample);
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstVideoInfo info;
  if (!caps || !buffer || !gst_video_info_from_caps(&info, caps)) return false;
  if (GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRA) return false;
  GstVideoFrame frame;
  if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) return false;
  // The pointer is valid only until the unmap below, so use has to copy whatever it wants to keep.
  // The stride may exceed width * 4 because of row padding.
  use(static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)), GST_VIDEO_FRAME_WIDTH(&frame),
      GST_VIDEO_FRAME_HEIGHT(&frame), GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0));
  gst_video_frame_unmap(&frame);
  return true;
}

}  // namespace

// Full-screen players hand pictures over through slot, which a streaming thread fills; frame
// players leave the slot alone and pull samples on the caller's thread into held and shown. The
// streaming threads keep a raw pointer to this object, so it must not be deleted before the
// pipeline has stopped.
struct MediaPlayer {
  MediaMode mode = kMediaFullScreen;
  GstElement* pipeline = nullptr;
  GstElement* videoSink = nullptr;  // our own reference to playbin's appsink
  GstBus* bus = nullptr;
  int32_t width = 0, height = 0;
  // Full-screen players.
  MediaFrameSlot slot;
  // Frame players: the next picture not yet due, the one shown, the stream's end.
  GstSample* held = nullptr;
  // A copy without row padding, so the picture stays readable after its sample has been released.
  std::vector<uint8_t> shown;
  int32_t shownWidth = 0, shownHeight = 0;
  int64_t shownTime = 0;
  // Timestamp of the first sample pulled, -1 until then. Frame times are measured from it, so a
  // stream that begins at 500 ms still shows its first picture at time 0.
  int64_t firstTime = -1;
  bool ended = false;   // the queue ran dry at the end of the stream
  bool failed = false;  // the stream reported an error
};

// -- The latest-frame slot --------------------------------------------------------------------

void MediaFrameSlot::Put(const uint8_t* bgra, int32_t width, int32_t height, int32_t pitch, int64_t timeMs) {
  // A pitch below width * 4 would make the row copy read past the end of each source row.
  if (!bgra || width <= 0 || height <= 0 || pitch < width * 4) return;
  const size_t row = static_cast<size_t>(width) * 4;
  std::lock_guard<std::mutex> hold(lock_);
  // Rows are stored without padding. Once both buffers have reached the picture's size, resize
  // allocates nothing.
  back_.resize(row * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    std::memcpy(back_.data() + row * static_cast<size_t>(y), bgra + static_cast<size_t>(pitch) * y, row);
  }
  backWidth_ = width;
  backHeight_ = height;
  backTime_ = timeMs;
  fresh_ = true;
}

bool MediaFrameSlot::Take() {
  std::lock_guard<std::mutex> hold(lock_);
  if (!fresh_) return false;
  // The swap gives the producer the old front buffer to overwrite, so no pixels are copied under
  // the lock here. Pointers from an earlier Front() go stale with it.
  front_.swap(back_);
  frontWidth_ = backWidth_;
  frontHeight_ = backHeight_;
  frontTime_ = backTime_;
  fresh_ = false;
  return true;
}

MediaFrame MediaFrameSlot::Front() const {
  MediaFrame f;
  // Read without the lock because the producer touches only the back fields. A width of 0 means no
  // picture has been taken yet, and the result then has a null bgra.
  if (frontWidth_ <= 0) return f;
  f.bgra = front_.data();
  f.width = frontWidth_;
  f.height = frontHeight_;
  f.timeMs = frontTime_;
  return f;
}

void MediaFrameSlot::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  // Both buffers keep their memory; the zero widths and the cleared flag are what make them count
  // as empty.
  fresh_ = false;
  backWidth_ = backHeight_ = 0;
  frontWidth_ = frontHeight_ = 0;
}

// -- Start-up ---------------------------------------------------------------------------------

bool MediaStartup() {
  if (gStartState == 0) {
    GError* error = nullptr;
    gStartState = gst_init_check(nullptr, nullptr, &error) ? 1 : -1;
    if (error) {
      Debug(std::string("GStreamer did not start: ") + error->message + "\n");
      g_error_free(error);
    }
  }
  return gStartState == 1;
}

bool MediaStarted() { return gStartState == 1; }

// -- Players ----------------------------------------------------------------------------------

namespace {

// Runs on a GStreamer streaming thread, so it touches nothing of the player but the locked slot.
// It answers GST_FLOW_OK even when there is no sample or the picture is not BGRA, because any
// error value would stop the stream.
GstFlowReturn OnSample(GstAppSink* sink, gpointer data, bool preroll) {
  auto* player = static_cast<MediaPlayer*>(data);
  GstSample* sample = preroll ? gst_app_sink_pull_preroll(sink) : gst_app_sink_pull_sample(sink);
  if (!sample) return GST_FLOW_OK;
  const int64_t t = SampleTimeMs(sample);
  WithPicture(sample, [&](const uint8_t* rows, int32_t w, int32_t h, int32_t pitch) {
    player->slot.Put(rows, w, h, pitch, t);
  });
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}
GstFlowReturn OnNewSample(GstAppSink* sink, gpointer data) { return OnSample(sink, data, false); }
GstFlowReturn OnNewPreroll(GstAppSink* sink, gpointer data) { return OnSample(sink, data, true); }

GstElement* MakeAudioSink() {
  if (!IsHeadless()) return gst_element_factory_make("autoaudiosink", nullptr);
  // Without a device the sound still keeps the stream's time.
  GstElement* sink = gst_element_factory_make("fakeaudiosink", nullptr);
  if (!sink) sink = gst_element_factory_make("fakesink", nullptr);
  // Without sync the sink would swallow the sound as fast as it is decoded instead of at playing
  // speed.
  if (sink) g_object_set(sink, "sync", TRUE, nullptr);
  return sink;
}

// The pad has current caps only once a format has been negotiated, so this has to come after a
// successful preroll; before it the result is false.
bool ReadFrameSize(MediaPlayer* p) {
  GstPad* pad = gst_element_get_static_pad(p->videoSink, "sink");
  if (!pad) return false;
  GstCaps* caps = gst_pad_get_current_caps(pad);
  gst_object_unref(pad);
  if (!caps) return false;
  GstVideoInfo info;
  const bool ok = gst_video_info_from_caps(&info, caps);
  gst_caps_unref(caps);
  if (!ok || GST_VIDEO_INFO_WIDTH(&info) <= 0 || GST_VIDEO_INFO_HEIGHT(&info) <= 0) return false;
  p->width = GST_VIDEO_INFO_WIDTH(&info);
  p->height = GST_VIDEO_INFO_HEIGHT(&info);
  return true;
}

// The first error message waiting on the bus, as text (a failed preroll leaves one there).
std::string PendingError(GstBus* bus) {
  std::string text;
  // Empties the bus of errors but keeps only the first text, since later errors are often just
  // consequences of it.
  while (GstMessage* m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
    if (text.empty()) {
      GError* error = nullptr;
      gst_message_parse_error(m, &error, nullptr);
      if (error) {
        text = error->message;
        g_error_free(error);
      }
    }
    gst_message_unref(m);
  }
  return text;
}

}  // namespace

MediaPlayer* MediaOpen(const char* nativePath, MediaMode mode) {
  if (!nativePath || !*nativePath || !MediaStartup()) return nullptr;
  GError* error = nullptr;
  gchar* uri = gst_filename_to_uri(nativePath, &error);
  if (error) g_error_free(error);
  if (!uri) return nullptr;
  auto* p = new MediaPlayer;
  p->mode = mode;
  p->pipeline = gst_element_factory_make("playbin", nullptr);
  GstElement* sink = gst_element_factory_make("appsink", nullptr);
  if (!p->pipeline || !sink) {
    // A new element carries a floating reference; ref_sink turns it into a real one, which the
    // unref then drops to free the sink.
    if (sink) gst_object_unref(gst_object_ref_sink(sink));
    g_free(uri);
    MediaClose(p);
    return nullptr;
  }
  // Taken before playbin receives the sink, so the pointer stays valid until MediaClose whatever
  // the pipeline does with its own reference.
  p->videoSink = GST_ELEMENT(gst_object_ref_sink(sink));
  GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRA", nullptr);
  const bool full = mode == kMediaFullScreen;
  // With sync on, full-screen pictures arrive when the stream's clock says they are due. Frame
  // players turn it off, because MediaFrameAt picks pictures by the caller's time.
  g_object_set(sink, "caps", caps, "sync", full ? TRUE : FALSE, "enable-last-sample", FALSE, nullptr);
  gst_caps_unref(caps);
  if (full) {
    GstAppSinkCallbacks callbacks{};
    callbacks.new_preroll = OnNewPreroll;
    callbacks.new_sample = OnNewSample;
    // Must be set before the pipeline leaves its initial state, or the preroll picture would miss
    // the slot.
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, p, nullptr);
    GstElement* audio = MakeAudioSink();
    if (audio) g_object_set(p->pipeline, "audio-sink", audio, nullptr);
    g_object_set(p->pipeline, "flags", kPlayVideo | kPlayAudio | kPlaySoftVolume, nullptr);
  } else {
    // With dropping off, a full queue makes the decoder wait. It runs at most a few pictures ahead
    // and none is lost when the caller is slow.
    gst_app_sink_set_max_buffers(GST_APP_SINK(sink), kFrameQueue);
    gst_app_sink_set_drop(GST_APP_SINK(sink), FALSE);
    g_object_set(p->pipeline, "flags", kPlayVideo, nullptr);
  }
  g_object_set(p->pipeline, "uri", uri, "video-sink", sink, nullptr);
  g_free(uri);
  p->bus = gst_element_get_bus(p->pipeline);

  // RenderFile: the stream reaches paused with a video stream in it.
  bool ok = gst_element_set_state(p->pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE &&
            gst_element_get_state(p->pipeline, nullptr, nullptr, kPrerollWait) == GST_STATE_CHANGE_SUCCESS;
  // Reached only if preroll completed within kPrerollWait; a state change still pending after that
  // counts as a failure. A file with sound alone is turned away by the stream count.
  if (ok) {
    gint videoStreams = 0;
    g_object_get(p->pipeline, "n-video", &videoStreams, nullptr);
    ok = videoStreams > 0 && ReadFrameSize(p);
  }
  // In the paused state only the preroll picture would arrive; playing is what fills the queue.
  if (ok && !full) ok = gst_element_set_state(p->pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
  if (!ok) {
    // Has to be read before MediaClose, which flushes the bus and releases it.
    const std::string why = PendingError(p->bus);
    Debug(std::string("movie cannot be played: ") + nativePath + (why.empty() ? "" : " (" + why + ")") + "\n");
    MediaClose(p);
    return nullptr;
  }
  return p;
}

void MediaClose(MediaPlayer* p) {
  if (!p) return;
  // Comes first: going to NULL ends the streaming threads, which may still be writing into
  // p->slot. Everything after it can then be released without a callback running. The null checks
  // let MediaOpen call this on a half-built player.
  if (p->pipeline) gst_element_set_state(p->pipeline, GST_STATE_NULL);
  if (p->held) gst_sample_unref(p->held);
  if (p->bus) {
    gst_bus_set_flushing(p->bus, TRUE);
    gst_object_unref(p->bus);
  }
  if (p->videoSink) gst_object_unref(p->videoSink);
  if (p->pipeline) gst_object_unref(p->pipeline);
  delete p;
}

bool MediaRun(MediaPlayer* p) {
  // True means the change was not refused; it may still be completing when this returns.
  return p && gst_element_set_state(p->pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

bool MediaPause(MediaPlayer* p) {
  return p && gst_element_set_state(p->pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;
}

bool MediaStop(MediaPlayer* p) {
  return p && gst_element_set_state(p->pipeline, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
}

bool MediaSetVolume(MediaPlayer* p, double linear) {
  if (!p || p->mode != kMediaFullScreen) return false;
  g_object_set(p->pipeline, "volume", std::clamp(linear, 0.0, 1.0), nullptr);
  return true;
}

double MediaGetVolume(MediaPlayer* p) {
  if (!p || p->mode != kMediaFullScreen) return 0.0;
  gdouble v = 0.0;
  g_object_get(p->pipeline, "volume", &v, nullptr);
  return v;
}

MediaEvent MediaPollEvent(MediaPlayer* p, std::string* why) {
  if (!p || !p->bus) return kMediaEventNone;
  // Messages that are neither end nor error are discarded on the way. One event is returned per
  // call, so further ones wait for the next call.
  while (GstMessage* m = gst_bus_pop(p->bus)) {
    MediaEvent event = kMediaEventNone;
    if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS) {
      event = kMediaEventEnd;
    } else if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR) {
      event = kMediaEventError;
      GError* error = nullptr;
      gst_message_parse_error(m, &error, nullptr);
      if (why) *why = error ? error->message : "";
      if (error) g_error_free(error);
    }
    gst_message_unref(m);
    if (event != kMediaEventNone) return event;
  }
  return kMediaEventNone;
}

bool MediaFrameSize(MediaPlayer* p, int32_t* width, int32_t* height) {
  if (!p || p->width <= 0) return false;
  if (width) *width = p->width;
  if (height) *height = p->height;
  return true;
}

bool MediaLatestFrame(MediaPlayer* p, MediaFrame* out, bool* fresh) {
  if (!p || p->mode != kMediaFullScreen) return false;
  // Taken before the HasFront check, since Take is what brings the first picture to the front.
  // With nothing new, the previous picture is handed out again and fresh is false.
  const bool arrived = p->slot.Take();
  if (fresh) *fresh = arrived;
  if (!p->slot.HasFront()) return false;
  if (out) *out = p->slot.Front();
  return true;
}

MediaFrameResult MediaFrameAt(MediaPlayer* p, int64_t timeMs, MediaFrame* out) {
  if (!p || p->mode != kMediaFrames) return kMediaFrameEnd;
  auto shown = [&] {
    if (!out) return;
    out->bgra = p->shownWidth > 0 ? p->shown.data() : nullptr;
    out->width = p->shownWidth;
    out->height = p->shownHeight;
    out->timeMs = p->shownTime;
  };
  // The appsink says when its queue has run dry at the end; the bus says only when the stream failed.
  if (!p->failed && MediaPollEvent(p, nullptr) == kMediaEventError) p->failed = true;
  GstSample* due = nullptr;
  // Pulls pictures until one lies in the future. With pictures at 0, 40, 80 and 120 ms and timeMs
  // 100, the first two are skipped, 80 becomes due and 120 stays in held. A next call at 110 finds
  // 120 not yet due and keeps 80.
  while (!p->failed && !(p->ended && !p->held)) {
    if (!p->held) {
      p->held = gst_app_sink_try_pull_sample(GST_APP_SINK(p->videoSink), kFrameWait);
      if (!p->held) {
        // An empty pull is either the end or a decoder that is late; only the first sets ended, so
        // a late one is tried again on the next call.
        if (gst_app_sink_is_eos(GST_APP_SINK(p->videoSink))) p->ended = true;
        break;
      }
      if (p->firstTime < 0) p->firstTime = SampleTimeMs(p->held);
    }
    if (SampleTimeMs(p->held) - p->firstTime > timeMs) break;
    if (due) gst_sample_unref(due);  // late: skipped
    due = p->held;
    // Ownership moves to due, which leaves held free for the next pull.
    p->held = nullptr;
  }
  if (due) {
    const int64_t t = SampleTimeMs(due) - p->firstTime;
    WithPicture(due, [&](const uint8_t* rows, int32_t w, int32_t h, int32_t pitch) {
      const size_t row = static_cast<size_t>(w) * 4;
      p->shown.resize(row * static_cast<size_t>(h));
      for (int32_t y = 0; y < h; ++y) std::memcpy(p->shown.data() + row * y, rows + static_cast<size_t>(pitch) * y, row);
      p->shownWidth = w;
      p->shownHeight = h;
      p->shownTime = t;
    });
    gst_sample_unref(due);
    shown();
    return kMediaFrameNew;
  }
  shown();
  // A picture still in held puts off the end until its time has come; a failed stream reports the
  // end at once.
  return p->failed || (p->ended && !p->held) ? kMediaFrameEnd : kMediaFrameKept;
}

}  // namespace plat
