// VP9 video in WebM: libvpx encodes each picture as it comes, and its blocks
// go, a cluster at a time, to an unnamed scratch file; at the end the
// segment's head (whose sizes and duration only the end knows) and the
// clusters go to the file, then the cues. So the memory held is one cluster
// and the encoder's, whatever the run's length.
//
// The pictures are 4:4:4 (profile 1), full-range BT.601, at constant quality:
// a thin coloured line keeps its colour, where 4:2:0 would halve it into its
// neighbours.
#include <vpx/vpx_encoder.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "files/atomic_file.h"
#include "files/errors.h"
#include "files/unnamed_file.h"
#include "pictures/animation_file.h"
#include "pictures/i444.h"
#include "pictures/vp9_encoder.h"

namespace vantimor::pictures {

namespace {

constexpr int largestPicture = 16384;  // what VP9 holds across
constexpr std::size_t clusterBytes = 4 << 20;  // a cluster is written out beyond this
constexpr std::int64_t longestRelative = 32767;  // a block's time after its cluster's

// Matroska's element IDs, as written (their length marker included).
namespace id {
constexpr std::uint32_t ebml = 0x1A45DFA3, ebmlVersion = 0x4286, ebmlReadVersion = 0x42F7,
                        ebmlMaxIdLength = 0x42F2, ebmlMaxSizeLength = 0x42F3, docType = 0x4282,
                        docTypeVersion = 0x4287, docTypeReadVersion = 0x4285;
constexpr std::uint32_t segment = 0x18538067, seekHead = 0x114D9B74, seek = 0x4DBB, seekId = 0x53AB,
                        seekPosition = 0x53AC;
constexpr std::uint32_t info = 0x1549A966, timecodeScale = 0x2AD7B1, duration = 0x4489, muxingApp = 0x4D80,
                        writingApp = 0x5741;
constexpr std::uint32_t tracks = 0x1654AE6B, trackEntry = 0xAE, trackNumber = 0xD7, trackUid = 0x73C5,
                        trackType = 0x83, flagLacing = 0x9C, codecId = 0x86, video = 0xE0, pixelWidth = 0xB0,
                        pixelHeight = 0xBA, colour = 0x55B0, matrixCoefficients = 0x55B1, range = 0x55B9;
constexpr std::uint32_t cluster = 0x1F43B675, timecode = 0xE7, simpleBlock = 0xA3, blockGroup = 0xA0,
                        block = 0xA1, blockDuration = 0x9B, referenceBlock = 0xFB;
constexpr std::uint32_t cues = 0x1C53BB6B, cuePoint = 0xBB, cueTime = 0xB3, cueTrackPositions = 0xB7,
                        cueTrack = 0xF7, cueClusterPosition = 0xF1;
}  // namespace id

void putId(std::string& out, std::uint32_t value) {
    int bytes = value > 0xFFFFFF ? 4 : value > 0xFFFF ? 3 : value > 0xFF ? 2 : 1;
    while (bytes-- > 0) out += static_cast<char>(value >> (8 * bytes) & 0xFF);
}

// A size in as few bytes as hold it (all ones is kept for "unknown").
void putSize(std::string& out, std::uint64_t size) {
    int bytes = 1;
    while (bytes < 8 && size >= (std::uint64_t{1} << (7 * bytes)) - 1) ++bytes;
    const std::uint64_t coded = size | std::uint64_t{1} << (7 * bytes);
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(coded >> (8 * i) & 0xFF);
}

void putBytes(std::string& out, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

void putElement(std::string& out, std::uint32_t elementId, const std::string& content) {
    putId(out, elementId);
    putSize(out, content.size());
    out += content;
}

void putUint(std::string& out, std::uint32_t elementId, std::uint64_t value) {
    int bytes = 1;
    while (bytes < 8 && value >> (8 * bytes) != 0) ++bytes;
    putId(out, elementId);
    putSize(out, static_cast<std::uint64_t>(bytes));
    putBytes(out, value, bytes);
}

// Eight bytes whatever the value: the seek head's size is fixed before the
// positions are known.
void putWideUint(std::string& out, std::uint32_t elementId, std::uint64_t value) {
    putId(out, elementId);
    putSize(out, 8);
    putBytes(out, value, 8);
}

void putDouble(std::string& out, std::uint32_t elementId, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    putId(out, elementId);
    putSize(out, 8);
    putBytes(out, bits, 8);
}

std::string idBytes(std::uint32_t elementId) {
    std::string out;
    putId(out, elementId);
    return out;
}

// Where each cluster that starts with a key frame begins, for seeking.
struct Cue {
    std::int64_t time;
    std::uint64_t position;  // in the scratch file: the clusters' own offset
};

// An encoded frame waiting for the next: only the last one is written with
// its duration.
struct Packet {
    std::string data;
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool key = false;
};

class WebmVideo final : public FrameSink {
public:
    WebmVideo(const OutputName& file, Size size) : file_(file, "the animation " + file.string()), size_(size) {
        if (size.width < 1 || size.height < 1 || size.width > largestPicture || size.height > largestPicture)
            fail("a picture of " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                 " is larger than VP9 holds");
        if (!allocateI444(image_, size.width, size.height)) throw std::bad_alloc();
        imageAllocated_ = true;
        if (const std::string problem = startVp9Encoder(encoder_, size.width, size.height); !problem.empty())
            fail(problem);
        encoderOpen_ = true;
        scratch_ = unnamedFile(file_.what());
    }
    ~WebmVideo() override {
        if (encoderOpen_) vpx_codec_destroy(&encoder_);
        if (imageAllocated_) vpx_img_free(&image_);
    }
    WebmVideo(const WebmVideo&) = delete;
    WebmVideo& operator=(const WebmVideo&) = delete;

    int stepsPerSecond() const override { return 1000; }
    double shortestLast() const override { return 0.001; }  // a video player shows any length

    ArgbImage addFrame(ArgbImage picture, std::int64_t start, std::int64_t end) override {
        if (picture.width != size_.width || picture.height != size_.height) fail("a picture of another size");
        end = std::max(end, start + 1);
        toI444(picture, image_);
        const vpx_enc_frame_flags_t flags = frames_ % vp9KeyFrameDistance == 0 ? VPX_EFLAG_FORCE_KF : 0;
        encode(&image_, start, end - start, flags);
        ++frames_;
        end_ = end;
        return picture;
    }

    void finish() override {
        if (frames_ == 0) fail("no pictures");
        encode(nullptr, 0, 0, 0);
        if (havePending_) putBlock(pending_, true);
        closeCluster();
        writeFile();
    }

private:
    void encode(const vpx_image_t* image, std::int64_t start, std::int64_t duration, vpx_enc_frame_flags_t flags) {
        const vpx_codec_err_t status = vpx_codec_encode(&encoder_, image, start,
                                                        static_cast<unsigned long>(duration), flags, VPX_DL_REALTIME);
        if (status == VPX_CODEC_MEM_ERROR) throw std::bad_alloc();
        if (status != VPX_CODEC_OK) fail(std::string("the VP9 encoder failed: ") + vpx_codec_error(&encoder_));
        vpx_codec_iter_t iter = nullptr;
        while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&encoder_, &iter)) {
            if (packet->kind != VPX_CODEC_CX_FRAME_PKT) continue;
            if (havePending_) putBlock(pending_, false);
            pending_.data.assign(static_cast<const char*>(packet->data.frame.buf), packet->data.frame.sz);
            pending_.start = packet->data.frame.pts;
            pending_.end = packet->data.frame.pts + static_cast<std::int64_t>(packet->data.frame.duration);
            pending_.key = (packet->data.frame.flags & VPX_FRAME_IS_KEY) != 0;
            havePending_ = true;
        }
    }

    // A simple block; the last one in a block group that says how long it lasts.
    void putBlock(const Packet& packet, bool last) {
        if (!clusterOpen_ || packet.key || packet.start - clusterTime_ > longestRelative ||
            cluster_.size() > clusterBytes) {
            closeCluster();
            clusterOpen_ = true;
            clusterTime_ = packet.start;
            putUint(cluster_, id::timecode, static_cast<std::uint64_t>(packet.start));
            if (packet.key) cues_.push_back({packet.start, scratchBytes_});
        }
        std::string head;
        head += '\x81';  // track 1
        putBytes(head, static_cast<std::uint64_t>(packet.start - clusterTime_), 2);
        if (!last) {
            head += packet.key ? '\x80' : '\x00';
            putId(cluster_, id::simpleBlock);
            putSize(cluster_, head.size() + packet.data.size());
            cluster_ += head;
            cluster_ += packet.data;
        } else {
            head += '\x00';
            std::string group;
            putId(group, id::block);
            putSize(group, head.size() + packet.data.size());
            group += head;
            group += packet.data;
            putUint(group, id::blockDuration, static_cast<std::uint64_t>(packet.end - packet.start));
            if (!packet.key) {
                // The frame before, by its time relative to this one.
                putId(group, id::referenceBlock);
                putSize(group, 8);
                putBytes(group, static_cast<std::uint64_t>(previousStart_ - packet.start), 8);
            }
            putElement(cluster_, id::blockGroup, group);
        }
        previousStart_ = packet.start;
    }

    void closeCluster() {
        if (!clusterOpen_) return;
        std::string out;
        putElement(out, id::cluster, cluster_);
        errno = 0;
        scratch_->write(out.data(), static_cast<std::streamsize>(out.size()));
        if (!*scratch_) throw OutputError{"cannot write " + file_.what() + systemReason()};
        scratchBytes_ += out.size();
        cluster_.clear();
        clusterOpen_ = false;
    }

    std::string infoElement() const {
        std::string info;
        putUint(info, id::timecodeScale, 1000000);  // milliseconds
        putDouble(info, id::duration, static_cast<double>(end_));
        putElement(info, id::muxingApp, "vantimor");
        putElement(info, id::writingApp, "vantimor");
        std::string out;
        putElement(out, id::info, info);
        return out;
    }

    std::string tracksElement() const {
        std::string colour;
        putUint(colour, id::matrixCoefficients, 6);  // BT.601
        putUint(colour, id::range, 2);               // full
        std::string video;
        putUint(video, id::pixelWidth, static_cast<std::uint64_t>(size_.width));
        putUint(video, id::pixelHeight, static_cast<std::uint64_t>(size_.height));
        putElement(video, id::colour, colour);
        std::string entry;
        putUint(entry, id::trackNumber, 1);
        putUint(entry, id::trackUid, 1);
        putUint(entry, id::trackType, 1);  // video
        putUint(entry, id::flagLacing, 0);
        putElement(entry, id::codecId, "V_VP9");
        putElement(entry, id::video, video);
        std::string tracks, out;
        putElement(tracks, id::trackEntry, entry);
        putElement(out, id::tracks, tracks);
        return out;
    }

    static std::string seekEntry(std::uint32_t elementId, std::uint64_t position) {
        std::string seek, out;
        putElement(seek, id::seekId, idBytes(elementId));
        putWideUint(seek, id::seekPosition, position);
        putElement(out, id::seek, seek);
        return out;
    }

    std::string seekHeadElement(std::uint64_t infoAt, std::uint64_t tracksAt, std::uint64_t cuesAt) const {
        std::string seeks, out;
        seeks += seekEntry(id::info, infoAt);
        seeks += seekEntry(id::tracks, tracksAt);
        seeks += seekEntry(id::cues, cuesAt);
        putElement(out, id::seekHead, seeks);
        return out;
    }

    std::string cuesElement(std::uint64_t clustersAt) const {
        std::string points;
        for (const Cue& cue : cues_) {
            std::string positions, point;
            putUint(positions, id::cueTrack, 1);
            putUint(positions, id::cueClusterPosition, clustersAt + cue.position);
            putUint(point, id::cueTime, static_cast<std::uint64_t>(cue.time));
            putElement(point, id::cueTrackPositions, positions);
            putElement(points, id::cuePoint, point);
        }
        std::string out;
        putElement(out, id::cues, points);
        return out;
    }

    static std::string ebmlHeader() {
        std::string header, out;
        putUint(header, id::ebmlVersion, 1);
        putUint(header, id::ebmlReadVersion, 1);
        putUint(header, id::ebmlMaxIdLength, 4);
        putUint(header, id::ebmlMaxSizeLength, 8);
        putElement(header, id::docType, "webm");
        putUint(header, id::docTypeVersion, 4);
        putUint(header, id::docTypeReadVersion, 2);
        putElement(out, id::ebml, header);
        return out;
    }

    void writeFile() {
        const std::string info = infoElement();
        const std::string tracks = tracksElement();
        const std::size_t seekHeadBytes = seekHeadElement(0, 0, 0).size();
        const std::uint64_t infoAt = seekHeadBytes;
        const std::uint64_t tracksAt = infoAt + info.size();
        const std::uint64_t clustersAt = tracksAt + tracks.size();
        const std::uint64_t cuesAt = clustersAt + scratchBytes_;
        const std::string cues = cuesElement(clustersAt);
        std::string head = ebmlHeader();
        putId(head, id::segment);
        putSize(head, cuesAt + cues.size());
        head += seekHeadElement(infoAt, tracksAt, cuesAt);
        head += info;
        head += tracks;

        std::ostream& out = file_.stream();
        out.write(head.data(), static_cast<std::streamsize>(head.size()));
        copyScratch(*scratch_, scratchBytes_, out, "the clusters", file_.what());
        out.write(cues.data(), static_cast<std::streamsize>(cues.size()));
        if (!out) throw OutputError{"cannot write " + file_.what() + systemReason()};
        file_.commit();
    }

    [[noreturn]] void fail(const std::string& why) const {
        throw OutputError{"cannot write " + file_.what() + ": " + why};
    }

    AtomicFile file_;
    Size size_;
    vpx_image_t image_{};
    bool imageAllocated_ = false;
    vpx_codec_ctx_t encoder_{};
    bool encoderOpen_ = false;
    std::unique_ptr<std::fstream> scratch_;  // the clusters, in order
    std::uint64_t scratchBytes_ = 0;
    std::string cluster_;  // the open cluster's content
    bool clusterOpen_ = false;
    std::int64_t clusterTime_ = 0;
    std::int64_t previousStart_ = 0;
    std::vector<Cue> cues_;
    Packet pending_;
    bool havePending_ = false;
    int frames_ = 0;
    std::int64_t end_ = 0;
};

}  // namespace

std::unique_ptr<FrameSink> openWebmVideo(const OutputName& file, Size size) {
    return std::make_unique<WebmVideo>(file, size);
}

}  // namespace vantimor::pictures
