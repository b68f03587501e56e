// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <vector>

#include "platform/file_name.h"

namespace zubrik {

// Wildcards separated by ";" such as "*.gif;*.jpg;*.bmp", matched against a file's name with
// its case ignored. A value: a copy may match on another thread.
class NamePattern {
public:
    explicit NamePattern(const QString& pattern = {});

    const QString& text() const { return text_; }
    // shown is the name as the user reads it (FileName::shown): a wildcard is text, and a
    // name's bytes need not be.
    bool matches(const FileName& name, const QString& shown) const;
    // The same where the shown text is not made yet: made only if the pattern needs it.
    bool matches(const FileName& name) const;

private:
    bool suffixMatches(const FileName& name) const;

    QString text_;
    // A list of suffixes when every part is "*" and a literal, otherwise one expression.
    std::vector<QByteArray> suffixes_;
    bool bySuffix_ = false;
    QRegularExpression matcher_;
};

}  // namespace zubrik
