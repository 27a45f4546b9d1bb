#pragma once
#include <QByteArray>
#include <functional>
#include <memory>

// Undoes the Content-Encoding of a reply's body as it arrives: gzip and deflate through zlib,
// no encoding (or "identity") as it is. The decoded body comes out in small pieces, so its
// reader can stop at a bound after a piece and never inflates more than that. One reply, one
// thread.
class ContentDecoder {
public:
    // Hands one decoded piece on; false stops the decoding.
    using Take = std::function<bool(const QByteArray& piece)>;

    // For the encoding a Content-Encoding header names.
    explicit ContentDecoder(const QByteArray& encoding);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // False for an encoding it can't undo (br, zstd…).
    bool known() const { return known_; }
    // Whether the body is encoded at all: its announced length is then not the decoded one.
    bool encoded() const;
    // Decodes `chunk` and hands its pieces to `take` until it returns false; false when the
    // encoded data is damaged.
    bool feed(const QByteArray& chunk, const Take& take);
    // True once the whole encoded body has been decoded; always true for a plain one.
    bool complete() const;

private:
    struct Inflater;
    std::unique_ptr<Inflater> inflater_;
    bool known_ = true;
};
