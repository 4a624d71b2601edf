#include "platform/picture_codecs.h"

#include <wincodec.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>

#include "platform/windows/system.h"

namespace qv::platform {
namespace {

/// A COM interface pointer, released when it goes out of scope.
template <class Interface>
struct ComReleaser {
    void operator()(Interface* object) const { object->Release(); }
};
template <class Interface>
using Com = std::unique_ptr<Interface, ComReleaser<Interface>>;

/// COM for the calling thread while it lives, where the thread has none yet. A thread whose COM is already set up in
/// another apartment keeps it: the codecs work in either.
class ComForThisThread {
public:
    ComForThisThread() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ComForThisThread(const ComForThisThread&) = delete;
    ComForThisThread& operator=(const ComForThisThread&) = delete;
    ~ComForThisThread() {
        // S_FALSE too counts one more initialisation, which is ours to undo.
        if (SUCCEEDED(result_)) CoUninitialize();
    }

    /// What keeps the thread from having COM, or S_OK.
    HRESULT failure() const { return result_ == RPC_E_CHANGED_MODE || SUCCEEDED(result_) ? S_OK : result_; }

private:
    HRESULT result_;
};

/// The caller's file as the codecs read it, from its start; they see its bytes and nothing else. It lives on the
/// stack of one reading, and outlives every codec object that holds it.
class FileStream final : public IStream {
public:
    FileStream(std::FILE* file, CodedFormat format) : file_(file), format_(format) {}
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    /// True when the decoder asked for bytes that the file does not have: for a PNG, whose reader asks for exactly
    /// what a chunk holds, a read that came back short; for a JPEG, whose reader fills a buffer, one that found none.
    bool wantedMore() const { return wantedMore_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (!object) return E_POINTER;
        if (id == IID_IUnknown || id == IID_ISequentialStream || id == IID_IStream) {
            *object = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The stream is not freed through its count: the reading that made it outlives every holder.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }

    HRESULT STDMETHODCALLTYPE Read(void* data, ULONG size, ULONG* read) override {
        const std::size_t got = std::fread(data, 1, size, file_);
        if (read) *read = ULONG(got);
        if (std::ferror(file_)) return STG_E_READFAULT;
        if (got < size && (format_ == CodedFormat::Png || got == 0)) wantedMore_ = true;
        return got < size ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }

    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
        static constexpr int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
        if (origin > STREAM_SEEK_END) return STG_E_INVALIDFUNCTION;
        if (_fseeki64(file_, move.QuadPart, whence[origin]) != 0) return STG_E_SEEKERROR;
        if (position) position->QuadPart = ULONGLONG(_ftelli64(file_));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }

    HRESULT STDMETHODCALLTYPE Stat(STATSTG* status, DWORD) override {
        if (!status) return STG_E_INVALIDPOINTER;
        *status = {};
        status->type = STGTY_STREAM;
        status->grfMode = STGM_READ;
        // The size from where the stream is, so that a reading leaves the position as it found it.
        const __int64 here = _ftelli64(file_);
        if (here < 0 || _fseeki64(file_, 0, SEEK_END) != 0) return STG_E_SEEKERROR;
        status->cbSize.QuadPart = ULONGLONG(_ftelli64(file_));
        return _fseeki64(file_, here, SEEK_SET) == 0 ? S_OK : STG_E_SEEKERROR;
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream** copy) override {
        if (copy) *copy = nullptr;
        return E_NOTIMPL;
    }

private:
    std::FILE* file_;
    CodedFormat format_;
    ULONG references_ = 1;
    bool wantedMore_ = false;
};

/// Straight BGRA, as the converter leaves it, becomes the host's order in the same place: the bytes of each pixel
/// reversed.
void toHostOrder(HostColour* row, int width) {
    for (HostColour& pixel : std::span(row, std::size_t(width))) {
        const auto* const bgra = reinterpret_cast<const std::uint8_t*>(&pixel);
        pixel = {.alpha = bgra[3], .red = bgra[2], .green = bgra[1], .blue = bgra[0]};
    }
}

struct Size {
    int width = 0, height = 0;
};

std::int64_t bigEndian(std::FILE* file, int bytes) {
    std::int64_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | (std::fgetc(file) & 0xFF);
    return value;
}

/// The checksum that PNG gives a chunk, of its type and data.
std::uint32_t pngCrc(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = ~0u;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320u : 0);
    }
    return ~crc;
}

/// The size that the file's header claims; zeros where that is not to be read.
Size sizeInHeader(std::FILE* file, CodedFormat format) {
    std::rewind(file);
    if (format == CodedFormat::Png) {
        // After the signature and the header chunk's length: its type, width, height and the rest, and its checksum,
        // which must hold before the size is believed, as every PNG reader checks it first.
        std::array<std::uint8_t, 21> chunk{};
        if (std::fseek(file, 12, SEEK_SET) != 0 || std::fread(chunk.data(), 1, chunk.size(), file) != chunk.size())
            return {};
        const auto word = [&](std::size_t at) {
            return std::uint32_t(chunk[at]) << 24 | std::uint32_t(chunk[at + 1]) << 16 |
                   std::uint32_t(chunk[at + 2]) << 8 | chunk[at + 3];
        };
        if (word(0) != 0x49484452 || pngCrc(std::span(chunk).first(17)) != word(17)) return {};
        const std::uint32_t width = word(4), height = word(8);
        return std::max(width, height) > INT_MAX ? Size{} : Size{int(width), int(height)};
    }
    // The segments after the start of image, up to the start of a frame: a byte 0xFF (and perhaps more as fill), the
    // marker, and but for a few markers a length that counts itself.
    if (bigEndian(file, 2) != 0xFFD8) return {};
    while (!std::feof(file)) {
        if (std::fgetc(file) != 0xFF) return {};
        int marker = 0xFF;
        while (marker == 0xFF) marker = std::fgetc(file);
        if (marker == EOF || marker == 0xD9 || marker == 0xDA) return {};
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
        const long length = long(bigEndian(file, 2));
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            std::fgetc(file);  // the precision of its samples
            const int height = int(bigEndian(file, 2)), width = int(bigEndian(file, 2));
            return std::feof(file) ? Size{} : Size{width, height};
        }
        if (length < 2 || std::fseek(file, length - 2, SEEK_CUR) != 0) return {};
    }
    return {};
}

/// One reading: how it ends when the codecs refuse the file.
struct Reading {
    std::FILE* file;
    CodedFormat format;
    FileStream stream{file, format};

    Decoded refused(HRESULT result) {
        if (result == E_OUTOFMEMORY) return {.outcome = Decoded::Outcome::OutOfMemory};
        if (stream.wantedMore()) return {.outcome = Decoded::Outcome::Damaged, .why = "it is cut short"};
        char why[64];
        std::snprintf(why, sizeof why, "Windows' %s decoder refuses it (error 0x%08lX)",
                      format == CodedFormat::Png ? "PNG" : "JPEG", static_cast<unsigned long>(result));
        return {.outcome = Decoded::Outcome::Damaged, .why = why};
    }
};

}  // namespace

Decoded decodePicture(std::FILE* file, CodedFormat format, PictureSink& sink) {
    // The system's codecs may decode the whole picture into a buffer of their own before they tell its size, as
    // Wine's do, so the size that the header claims goes to the sink first: one that it refuses costs nothing.
    if (const Size claimed = sizeInHeader(file, format); claimed.width > 0 && claimed.height > 0)
        sink.check(claimed.width, claimed.height);
    std::rewind(file);
    Reading reading{.file = file, .format = format};
    const ComForThisThread com;
    if (FAILED(com.failure())) return reading.refused(com.failure());

    // Declared after the reading's stream, so that each is released before it.
    IWICImagingFactory* madeFactory = nullptr;
    HRESULT result =
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&madeFactory));
    const Com<IWICImagingFactory> factory(madeFactory);
    if (FAILED(result)) return reading.refused(result);

    IWICBitmapDecoder* madeDecoder = nullptr;
    result = factory->CreateDecoder(format == CodedFormat::Png ? GUID_ContainerFormatPng : GUID_ContainerFormatJpeg,
                                    nullptr, &madeDecoder);
    const Com<IWICBitmapDecoder> decoder(madeDecoder);
    if (FAILED(result) || FAILED(result = decoder->Initialize(&reading.stream, WICDecodeMetadataCacheOnDemand)))
        return reading.refused(result);

    IWICBitmapFrameDecode* madeFrame = nullptr;
    result = decoder->GetFrame(0, &madeFrame);
    const Com<IWICBitmapFrameDecode> frame(madeFrame);
    if (FAILED(result)) return reading.refused(result);

    // Straight alpha, as the file keeps it: the converter takes no colour profile and multiplies nothing.
    IWICFormatConverter* madeConverter = nullptr;
    result = factory->CreateFormatConverter(&madeConverter);
    const Com<IWICFormatConverter> converter(madeConverter);
    if (FAILED(result) ||
        FAILED(result = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                              nullptr, 0, WICBitmapPaletteTypeCustom)))
        return reading.refused(result);

    UINT width = 0, height = 0;
    if (FAILED(result = converter->GetSize(&width, &height))) return reading.refused(result);
    if (width < 1 || height < 1 || width > INT_MAX / sizeof(HostColour) || height > INT_MAX)
        return {.outcome = Decoded::Outcome::Damaged, .why = "its size is out of range"};
    const PictureRows rows = sink.begin(int(width), int(height));

    // A row at a time, straight into the picture.
    const UINT rowBytes = width * sizeof(HostColour);
    for (UINT y = 0; y < height; ++y) {
        HostColour* const row = rows.first + std::ptrdiff_t(y) * rows.pitch;
        const WICRect band{.X = 0, .Y = INT(y), .Width = INT(width), .Height = 1};
        if (FAILED(result = converter->CopyPixels(&band, rowBytes, rowBytes, reinterpret_cast<BYTE*>(row))))
            return reading.refused(result);
        toHostOrder(row, int(width));
    }
    return {};
}

// No build of zlib is at hand for this compiler. The stand-in's own writer serves, as it always has here.
std::optional<std::error_code> encodePng(const Frame& /*frame*/, std::FILE* /*stream*/) { return std::nullopt; }

}  // namespace qv::platform
