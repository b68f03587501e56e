#pragma once

// A file name is its bytes. The windows hold names and paths as QStrings, so the bytes travel
// inside them losslessly: valid UTF-8 reads as the text it encodes, and each byte that is not
// part of valid UTF-8 becomes the lone surrogate U+DC80 + byte, which no valid name can hold.
// A Shift-JIS or Latin-1 name thus reaches the transfer as the very bytes it was listed with,
// and stays distinct from a name that really holds U+FFFD.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace zubrik {

// The name or path for bytes from the system.
QString nameFromBytes(QByteArrayView bytes);
// The bytes for a name or path from nameFromBytes, exactly as they were. A lone surrogate that
// did not come from there (never the case for listed names) is written as its three-byte form.
QByteArray bytesOfName(const QString& name);

// The text a user reads for a name or path: each part ('/' to '/') that is not valid UTF-8 is
// shown decoded as CP932 where its bytes are valid CP932 (old Windows archives and cameras),
// otherwise with U+FFFD for what cannot be read. Valid names come back as they are.
QString shownName(const QString& name);

}  // namespace zubrik
