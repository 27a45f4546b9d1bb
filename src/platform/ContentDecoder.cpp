/*
 * Streams a reply body through zlib, or passes it on untouched when the constructor made no
 * inflater. The z_stream lives as long as the decoder, so a gzip stream may be cut between feed()
 * calls at any byte.
 */
#include "platform/ContentDecoder.h"
#include <zlib.h>

namespace {
// Small enough that a reader's bound is never overshot by much.
constexpr int pieceSize = 64 * 1024;
}  // namespace

struct ContentDecoder::Inflater {
    z_stream stream{};
    bool ended = false;
    Inflater() { inflateInit2(&stream, MAX_WBITS + 32); }  // + 32: a gzip or a zlib header, whichever it is
    ~Inflater() { inflateEnd(&stream); }
};

// An encoding such as br gets no inflater and clears known_; feed() would hand its bytes on
// undecoded, so known() must be asked first.
ContentDecoder::ContentDecoder(const QByteArray& encoding) {
    const QByteArray name = encoding.trimmed().toLower();
    if (name == "gzip" || name == "x-gzip" || name == "deflate") inflater_ = std::make_unique<Inflater>();
    else known_ = name.isEmpty() || name == "identity";
}

ContentDecoder::~ContentDecoder() = default;

bool ContentDecoder::encoded() const { return inflater_ != nullptr; }

bool ContentDecoder::complete() const { return !inflater_ || inflater_->ended; }

bool ContentDecoder::feed(const QByteArray& chunk, const Take& take) {
    if (!inflater_) {
        take(chunk);
        return true;
    }
    z_stream& z = inflater_->stream;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.constData()));
    z.avail_in = uInt(chunk.size());
    // Input after the end of the stream is ignored, in this chunk and in later ones.
    while (z.avail_in > 0 && !inflater_->ended) {
        QByteArray piece(pieceSize, Qt::Uninitialized);
        z.next_out = reinterpret_cast<Bytef*>(piece.data());
        z.avail_out = uInt(piece.size());
        const int result = inflate(&z, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) return false;
        inflater_->ended = result == Z_STREAM_END;
        piece.truncate(piece.size() - qsizetype(z.avail_out));
        // A reader that stops is no damage, hence true.
        if (!piece.isEmpty() && !take(piece)) return true;
    }
    return true;
}
