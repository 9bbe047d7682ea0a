// Movie writer: a parsed encoding pipeline with an appsrc for the picture and a test tone.
#include "lib/movie_writer.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <cstdlib>
#include <vector>

namespace kvtool {

namespace {

// Written as 0xRRGGBB. The length 12 stands as a plain number in MovieFrameColour and
// NearestMovieFrameColour too, so adding or removing a colour means changing all three places.
constexpr uint32_t kColours[12] = {0xE02020, 0x20E020, 0x2020E0, 0xE0E020, 0x20E0E0, 0xE020E0,
                                   0xF0F0F0, 0x808080, 0xE08020, 0x8020E0, 0x20E080, 0x602010};

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// One audio buffer stands for one picture frame: at rate 10 and 8 frames it is 4410 samples times
// 8, or 0.8 seconds. The division drops its remainder, so at a rate such as 13 the tone ends
// slightly early. No element here is called "picture", which is how WriteMovie knows that it has
// no frames to push.
std::string ToneOnly(const MovieOptions& s) {
  return "audiotestsrc wave=sine freq=440 volume=0.3 samplesperbuffer=" + std::to_string(44100 / s.rate) +
         " num-buffers=" + std::to_string(s.frames) +
         " ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! vorbisenc ! oggmux ! filesink name=out";
}

std::string Description(const MovieOptions& s) {
  if (!s.picture) return ToneOnly(s);
  const char* video = s.container == MovieContainer::kOggTheora ? "theoraenc" : "vp8enc deadline=1";
  const char* mux = s.container == MovieContainer::kOggTheora ? "oggmux"
                    : s.container == MovieContainer::kWebmVp8 ? "webmmux"
                                                               : "avimux";
  // The names matter: WriteMovie looks up "picture" and "out", and the tone branch joins the
  // picture through "mux.".
  std::string d = std::string("appsrc name=picture format=time ! videoconvert ! ") + video + " ! " + mux +
                  " name=mux ! filesink name=out";
  if (s.tone) {
    const int samples = 44100 / s.rate;
    d += " audiotestsrc wave=sine freq=440 volume=0.3 samplesperbuffer=" + std::to_string(samples) +
         " num-buffers=" + std::to_string(s.frames) + " ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! ";
    d += s.container == MovieContainer::kAviVp8 ? "audio/x-raw,format=S16LE ! mux." : "vorbisenc ! mux.";
  }
  return d;
}

}  // namespace

// The unsigned cast comes before the remainder so that a negative frame still gives an index
// inside the table: -1 becomes 4294967295 and picks colour 3.
uint32_t MovieFrameColour(int32_t frame) { return kColours[static_cast<uint32_t>(frame) % 12]; }

// Takes the smallest sum of squared channel differences; the top byte of rgb is ignored and a tie
// keeps the lower number. 0xD03030 is 768 away from colour 0 but 6912 from colour 8, so it gives
// 0. The result is the frame number modulo 12: frames 1 and 13 read back alike.
int32_t NearestMovieFrameColour(uint32_t rgb) {
  int32_t best = 0;
  int64_t bestDistance = -1;
  for (int32_t i = 0; i < 12; ++i) {
    int64_t d = 0;
    for (int shift : {0, 8, 16}) {
      const int64_t a = (rgb >> shift) & 0xFF, b = (kColours[i] >> shift) & 0xFF;
      d += (a - b) * (a - b);
    }
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

bool ParseMovieContainer(const std::string& name, MovieContainer* out) {
  if (name == "ogg") *out = MovieContainer::kOggTheora;
  else if (name == "webm") *out = MovieContainer::kWebmVp8;
  else if (name == "avi") *out = MovieContainer::kAviVp8;
  else return false;
  return true;
}

bool WriteMovie(const std::string& nativePath, const MovieOptions& options, std::string* error) {
  // These limits also protect later arithmetic: Description divides by the rate, and the largest
  // frame buffer stays at 4096 x 4096 x 4 bytes, or 64 MiB.
  if (options.width <= 0 || options.height <= 0 || options.width > 4096 || options.height > 4096 || options.frames <= 0 ||
      options.rate <= 0 || options.rate > 120) {
    return Fail(error, "bad movie size, frame count or rate");
  }
  GError* gerror = nullptr;
  if (!gst_init_check(nullptr, nullptr, &gerror)) {
    std::string text = gerror ? gerror->message : "GStreamer did not start";
    if (gerror) g_error_free(gerror);
    return Fail(error, text);
  }
  GstElement* pipeline = gst_parse_launch(Description(options).c_str(), &gerror);
  if (gerror) {
    std::string text = gerror->message;
    g_error_free(gerror);
    // gst_parse_launch can report an error and still return a partly built pipeline, so both have
    // to be released.
    if (pipeline) gst_object_unref(pipeline);
    return Fail(error, "cannot build the encoder: " + text);
  }
  // Each lookup returns a new reference, given back at the end. src is null for the tone alone.
  GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "picture");
  GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  // Set as a property, not written into the description, so that blanks or quotes in the path are
  // not parsed as pipeline syntax.
  g_object_set(out, "location", nativePath.c_str(), nullptr);
  if (src) {
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width", G_TYPE_INT,
                                        options.width, "height", G_TYPE_INT, options.height, "framerate",
                                        GST_TYPE_FRACTION, options.rate, 1, nullptr);
    // With block set, a push waits while the queue is full at 4 MiB, which keeps a long movie from
    // piling up in memory. The property is 64 bits wide and g_object_set is variadic, hence the
    // cast.
    g_object_set(src, "caps", caps, "block", TRUE, "max-bytes", static_cast<guint64>(1) << 22, nullptr);
    gst_caps_unref(caps);
  }
  bool ok = gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
  const size_t bytes = static_cast<size_t>(options.width) * options.height * 4;
  for (int32_t i = 0; src && ok && i < options.frames; ++i) {
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    const uint32_t c = MovieFrameColour(i);
    for (size_t p = 0; p < bytes; p += 4) {
      // BGRx puts blue first in memory, so the colour goes out from its low byte upwards.
      map.data[p] = static_cast<uint8_t>(c);
      map.data[p + 1] = static_cast<uint8_t>(c >> 8);
      map.data[p + 2] = static_cast<uint8_t>(c >> 16);
      map.data[p + 3] = 0xFF;
    }
    gst_buffer_unmap(buffer, &map);
    // Computed from the frame number so that rounding does not add up: at 30 frames a second,
    // frame 3 starts at exactly 100000000 ns, while three durations of 33333333 would give
    // 99999999.
    GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(static_cast<guint64>(i), GST_SECOND, static_cast<guint64>(options.rate));
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(1, GST_SECOND, static_cast<guint64>(options.rate));
    // The push takes over the buffer even when it is refused, so the buffer is not released here.
    ok = gst_app_src_push_buffer(GST_APP_SRC(src), buffer) == GST_FLOW_OK;
  }
  // Without the end of stream the muxer would not finish the file and the wait below would run
  // into its limit.
  if (src) gst_app_src_end_of_stream(GST_APP_SRC(src));
  std::string text;
  if (ok) {
    GstBus* bus = gst_element_get_bus(pipeline);
    // A null message means that 60 seconds passed without an end or an error; it counts as a
    // failure.
    GstMessage* m = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND,
                                               static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (!m || GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR) {
      ok = false;
      text = "the encoder failed";
      if (m) {
        gst_message_parse_error(m, &gerror, nullptr);
        if (gerror) {
          text += std::string(": ") + gerror->message;
          g_error_free(gerror);
        }
      }
    }
    if (m) gst_message_unref(m);
    gst_object_unref(bus);
  } else {
    text = "the encoder did not take the frames";
  }
  // The elements must be stopped before their last references go; this also makes the sink close
  // its file.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  if (src) gst_object_unref(src);
  gst_object_unref(out);
  gst_object_unref(pipeline);
  return ok ? true : Fail(error, text);
}

}  // namespace kvtool
