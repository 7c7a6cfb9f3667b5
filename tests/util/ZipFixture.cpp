// Zip packages for tests, written through the zip library to a scratch file and read back.
#include "ZipFixture.h"

#include "support/TestSupport.h"

#include <fstream>
#include <iterator>
#include <minizip/zip.h>
#include <stdexcept>
#include <zlib.h>

namespace
{
// Writes the given entries to a scratch zip with minizip and returns the file's bytes. An entry
// that overrides its CRC or size is written raw, because minizip then takes the header values from
// the caller instead of computing them. Raw mode also expects data that is already compressed,
// which is what RawDeflate supplies.
std::string RawDeflate(const std::string& data)
{
    z_stream stream{};
    // Negative window bits leave out the zlib header and trailer, as zip entries hold bare deflate
    // data.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound gives the worst-case size, so a single Z_FINISH call can complete; out is cut
    // to the real length below.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return out;
}
} // namespace

std::vector<char> ZipFixture::Make(const std::vector<Entry>& entries)
{
    std::string path = TestSupport::MakeScratchDir("zipfixture") + "/package.zip";
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr)
        throw std::runtime_error("zipOpen64");
    for (const Entry& e : entries)
    {
        int method = e.deflate ? Z_DEFLATED : 0;
        bool raw = e.crc.has_value() || e.declaredSize.has_value();
        zipOpenNewFileInZip2(zip, e.name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, method,
                             Z_BEST_COMPRESSION, raw ? 1 : 0);
        std::string bytes = raw && e.deflate ? RawDeflate(e.data) : e.data;
        zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
        if (raw)
        {
            // The CRC covers the uncompressed data, not the bytes written, so an entry that
            // overrides only its size still carries a true CRC.
            uLong crc = crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                              static_cast<uInt>(e.data.size()));
            zipCloseFileInZipRaw(zip, e.declaredSize.value_or(e.data.size()), e.crc.value_or(crc));
        }
        else
        {
            zipCloseFileInZip(zip);
        }
    }
    // Closing writes the central directory, so the file must not be read before this.
    zipClose(zip, nullptr);
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
}
