// PNG by zlib, on several processors. The rows are cut into bands, each filtered and compressed by itself into a
// deflate stream that a sync flush ends on a whole byte and leaves open, so that the streams one after another are the
// one zlib stream that PNG holds; the Adler-32 of the whole is combined from theirs. Each band is a chunk of image
// data of its own, written as soon as it and those before it are done. So neither the frame nor its file is ever held
// whole: the writer takes a few MB, whatever the size.
//
// What the measurements chose, on frames rendered by the effects and on a frame of noise at every scale, beside the
// writer this replaces and a common library's defaults: every row filtered by Paeth, which made the smallest files of
// most rendered frames; compression level 1, as larger levels cost two to six times the time, and far more on noise;
// and for each band, the coding that makes its first bytes the shorter: level 1, or runs and literals alone, which is
// smaller where level 1's short matches cost more than they save, as in noise, and costs a third less time.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <vector>

#include "platform/picture_codecs.h"
#include "platform/processor.h"
#include "platform/thread.h"

namespace qv::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

/// The raw bytes of a band. Bands are cut by the size of a row alone, so that a file's bytes do not depend on the
/// number of processors; against one stream for the whole frame, bands of this size, each begun with no history, made
/// files at most 0.3 % larger.
constexpr std::size_t bandBytes = std::size_t(1) << 18;
/// Bands compressed ahead of the one being written, for each processor, so that one slow band stalls no other.
constexpr int bandsInFlightPerThread = 2;
/// Each thread takes about 1.2 MB with its bands in flight; past this many, the time of the one thread at a time that
/// writes the file would bound what more threads could gain.
constexpr int mostThreads = 16;
constexpr int rgbaBytes = 4;
/// The first bytes of a band, by which its coding is chosen.
constexpr std::size_t sampleBytes = std::size_t(1) << 15;

void putBigEndian(std::uint8_t* to, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) to[i] = std::uint8_t(value >> (24 - 8 * i));
}

/// Row `y` of the frame in RGBA.
void rgbaRow(const Frame& frame, int y, std::uint8_t* to) {
    const auto* from = reinterpret_cast<const HostColour*>(reinterpret_cast<const char*>(frame.pixels) +
                                                           std::ptrdiff_t(y) * frame.rowBytes);
    for (int x = 0; x < frame.width; ++x, to += rgbaBytes) {
        to[0] = from[x].red;
        to[1] = from[x].green;
        to[2] = from[x].blue;
        to[3] = from[x].alpha;
    }
}

/// PNG's Paeth filter of one row of `size` bytes, after the byte that names it: each byte less the one of its left,
/// above and upper-left neighbours that is nearest to left + above - upper-left, those before the row taken as 0.
void paethRow(const std::uint8_t* row, const std::uint8_t* above, std::size_t size, std::uint8_t* to) {
    *to++ = 4;
    for (std::size_t i = 0; i < rgbaBytes; ++i) to[i] = std::uint8_t(row[i] - above[i]);
    // Written without branches, so that the compiler takes many bytes at once.
    for (std::size_t i = rgbaBytes; i < size; ++i) {
        const int a = row[i - rgbaBytes], b = above[i], c = above[i - rgbaBytes];
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        const int predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        to[i] = std::uint8_t(row[i] - predicted);
    }
}

/// A band's compressed stream, and what the zlib stream needs of it.
struct Slot {
    Bytes stream;
    std::size_t size = 0;
    uLong adler = 0, rawSize = 0;
    int band = -1;  ///< the band that it holds when done, or -1
};

/// One thread's deflate state and room to work.
class Compressor {
public:
    Compressor(std::size_t rowSize, int bandRows)
        : filtered_(rowSize * std::size_t(bandRows)), above_(rowSize - 1), row_(rowSize - 1) {
        // Raw deflate, in the window PNG allows; the zlib header and checksum are the file's. Last, as the one step
        // that the destructor undoes.
        if (deflateInit2(&stream_, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
    ~Compressor() { deflateEnd(&stream_); }

    /// Rows `top` to `bottom` (exclusive) into `slot`; the last band ends the deflate stream.
    void compress(const Frame& frame, int top, int bottom, Slot& slot) {
        const std::size_t rowSize = row_.size() + 1;
        if (top == 0) {
            std::fill(above_.begin(), above_.end(), 0);
        } else {
            rgbaRow(frame, top - 1, above_.data());
        }
        for (int y = top; y < bottom; ++y) {
            rgbaRow(frame, y, row_.data());
            paethRow(row_.data(), above_.data(), row_.size(), &filtered_[std::size_t(y - top) * rowSize]);
            std::swap(row_, above_);
        }
        const std::span raw(filtered_.data(), std::size_t(bottom - top) * rowSize);
        slot.size = deflated(raw, bottom == frame.height, slot.stream);
        slot.adler = adler32(adler32(0, nullptr, 0), raw.data(), uInt(raw.size()));
        slot.rawSize = uLong(raw.size());
    }

private:
    /// `raw` as deflate blocks into `to`, by level 1 where its first bytes come out shorter so than as runs and
    /// literals alone, and otherwise as those. Returns the size.
    std::size_t deflated(std::span<const std::uint8_t> raw, bool last, Bytes& to) {
        const std::span sample = raw.first(std::min(raw.size(), sampleBytes));
        const std::size_t runs = begin(sample, Z_RLE, to);
        if (begin(sample, Z_DEFAULT_STRATEGY, to) > runs) begin(raw.first(0), Z_RLE, to);
        // The rest of the band after what was begun.
        stream_.avail_in = uInt(raw.data() + raw.size() - stream_.next_in);
        deflate(&stream_, last ? Z_FINISH : Z_SYNC_FLUSH);
        return to.size() - stream_.avail_out;
    }

    /// Starts a stream into `to` with `first`, whose blocks it ends, and returns their size. No call here can fail
    /// on a stream that is set up: a reset keeps the memory, a strategy changed on a stream that has had no input
    /// compresses nothing, and `to` holds the most that any band could take.
    std::size_t begin(std::span<const std::uint8_t> first, int strategy, Bytes& to) {
        deflateReset(&stream_);
        deflateParams(&stream_, 1, strategy);
        stream_.next_out = to.data();
        stream_.avail_out = uInt(to.size());
        stream_.next_in = const_cast<Bytef*>(first.data());
        stream_.avail_in = uInt(first.size());
        if (!first.empty()) deflate(&stream_, Z_BLOCK);
        return to.size() - stream_.avail_out;
    }

    Bytes filtered_, above_, row_;
    z_stream stream_{};
};

/// What the threads share: which band is next to take and to write, the slots of the bands between, and the first
/// failure, after which no band is taken.
class Encoding {
public:
    Encoding(const Frame& frame, std::FILE* file, int threads)
        : frame_(frame),
          file_(file),
          rowSize_(std::size_t(frame.width) * rgbaBytes + 1),
          bandRows_(int(std::clamp<std::size_t>(bandBytes / rowSize_, 1, std::size_t(frame.height)))),
          bands_((frame.height + bandRows_ - 1) / bandRows_) {
        threads = std::clamp(threads, 1, std::min(bands_, mostThreads));
        z_stream probe{};
        // The sync flush's empty stored block and the bits before it come to 6 bytes at most.
        const std::size_t bound = std::size_t(deflateBound(&probe, uLong(rowSize_ * bandRows_))) + 16;
        slots_.resize(std::size_t(std::min(bands_, threads * bandsInFlightPerThread)));
        for (Slot& slot : slots_) slot.stream.resize(bound);
        for (int i = 0; i < threads; ++i) compressors_.push_back(std::make_unique<Compressor>(rowSize_, bandRows_));
    }

    int threads() const { return int(compressors_.size()); }
    /// The error of the first write that failed, or 0; once no thread works.
    int error() const { return writeError_; }

    void writeHeader() {
        std::array<std::uint8_t, 13> header{};
        putBigEndian(&header[0], std::uint32_t(frame_.width));
        putBigEndian(&header[4], std::uint32_t(frame_.height));
        header[8] = 8;  // bits a sample
        header[9] = 6;  // RGBA; compression, filtering and interlacing 0
        static constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        put(signature);
        chunk("IHDR", {}, header, {});
    }

    void writeEnd() { chunk("IEND", {}, {}, {}); }

    /// The work of thread `index`: bands until none is left or a write failed.
    void work(int index) {
        Compressor& compressor = *compressors_[std::size_t(index)];
        std::unique_lock lock(mutex_);
        while (!error_ && nextToTake_ < bands_) {
            const int band = nextToTake_;
            // Its slot is free once the band that had it is written.
            if (band - nextToWrite_ >= int(slots_.size())) {
                changed_.wait(lock);
                continue;
            }
            ++nextToTake_;
            Slot& slot = slots_[std::size_t(band) % slots_.size()];
            lock.unlock();
            const int top = band * bandRows_;
            compressor.compress(frame_, top, std::min(frame_.height, top + bandRows_), slot);
            lock.lock();
            slot.band = band;
            writeWhatIsDone(lock);
        }
    }

private:
    /// Writes each band that is done and next in turn, unless another thread is at it; outside the lock, so that
    /// the others go on compressing.
    void writeWhatIsDone(std::unique_lock<std::mutex>& lock) {
        if (writing_) return;
        writing_ = true;
        while (!error_ && nextToWrite_ < bands_) {
            Slot& slot = slots_[std::size_t(nextToWrite_) % slots_.size()];
            if (slot.band != nextToWrite_) break;
            lock.unlock();
            writeBand(slot);
            lock.lock();
            error_ = writeError_;
            slot.band = -1;
            ++nextToWrite_;
            changed_.notify_all();
        }
        writing_ = false;
        if (error_) changed_.notify_all();
    }

    void writeBand(const Slot& slot) {
        // The zlib stream's header before the first band: deflate with a 32 KB window, the fastest level.
        static constexpr std::uint8_t zlibHeader[] = {0x78, 0x01};
        adler_ = slot.band == 0 ? slot.adler : adler32_combine(adler_, slot.adler, z_off_t(slot.rawSize));
        std::uint8_t adler[4];
        putBigEndian(adler, std::uint32_t(adler_));
        const bool first = slot.band == 0, last = slot.band == bands_ - 1;
        chunk("IDAT", first ? std::span(zlibHeader) : std::span<const std::uint8_t>(),
              std::span(slot.stream.data(), slot.size), last ? std::span(adler) : std::span<const std::uint8_t>());
    }

    void chunk(const char* type, std::span<const std::uint8_t> before, std::span<const std::uint8_t> data,
               std::span<const std::uint8_t> after) {
        std::uint8_t head[8];
        putBigEndian(head, std::uint32_t(before.size() + data.size() + after.size()));
        std::memcpy(head + 4, type, 4);
        uLong crc = crc32(crc32(0, nullptr, 0), head + 4, 4);
        // zlib takes a null buffer, as an empty part may have, to ask for the checksum to start from.
        for (const auto part : {before, data, after}) {
            if (!part.empty()) crc = crc32(crc, part.data(), uInt(part.size()));
        }
        std::uint8_t tail[4];
        putBigEndian(tail, std::uint32_t(crc));
        for (const auto part :
             {std::span<const std::uint8_t>(head), before, data, after, std::span<const std::uint8_t>(tail)})
            put(part);
    }

    /// Only by the one thread that writes at the time, or with no other running.
    void put(std::span<const std::uint8_t> bytes) {
        errno = 0;
        if (writeError_ || bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size()) return;
        writeError_ = errno != 0 ? errno : EIO;
    }

    const Frame& frame_;
    std::FILE* const file_;
    const std::size_t rowSize_;
    const int bandRows_, bands_;
    std::vector<Slot> slots_;
    std::vector<std::unique_ptr<Compressor>> compressors_;

    std::mutex mutex_;
    std::condition_variable changed_;
    int nextToTake_ = 0, nextToWrite_ = 0;
    bool writing_ = false;
    int error_ = 0;  ///< `writeError_` as the others see it
    // The writer's own.
    uLong adler_ = 0;
    int writeError_ = 0;
};

struct Helper {
    Encoding* encoding;
    int index;
};

void help(void* helper) noexcept {
    const auto& [encoding, index] = *static_cast<Helper*>(helper);
    encoding->work(index);
}

}  // namespace

std::optional<std::error_code> encodePng(const Frame& frame, std::FILE* stream) {
    // PNG has no empty picture.
    if (frame.width < 1 || frame.height < 1) return std::error_code(EINVAL, std::generic_category());
    Encoding encoding(frame, stream, processorCount());
    encoding.writeHeader();
    {
        std::vector<Helper> helpers;
        helpers.reserve(std::size_t(encoding.threads()));
        std::vector<Thread> threads(std::size_t(encoding.threads() - 1));
        for (std::size_t i = 0; i < threads.size(); ++i) {
            helpers.push_back({&encoding, int(i) + 1});
            // A thread that the system does not give leaves its share to the others.
            (void)threads[i].start(help, &helpers.back());
        }
        encoding.work(0);
    }
    encoding.writeEnd();
    return encoding.error() ? std::error_code(encoding.error(), std::generic_category()) : std::error_code();
}

}  // namespace qv::platform
