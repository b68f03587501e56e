// SPDX-License-Identifier: MIT
#include "folders/name_pattern.h"

#include <QStringList>

#include <algorithm>

namespace zubrik {

namespace {

bool isWildcard(QChar c) { return c == u'*' || c == u'?' || c == u'['; }

}  // namespace

NamePattern::NamePattern(const QString& pattern) : text_(pattern) {
    QStringList expressions;
    bool onlySuffixes = true;
    for (const QString& part : pattern.split(u';', Qt::SkipEmptyParts)) {
        const QString wildcard = part.trimmed();
        if (wildcard.isEmpty()) {
            continue;
        }
        const QString rest = wildcard.mid(1);
        if (wildcard.startsWith(u'*') && std::none_of(rest.begin(), rest.end(), isWildcard)) {
            suffixes_.push_back(rest.toUtf8());
        } else {
            onlySuffixes = false;
        }
        expressions.append(QRegularExpression::wildcardToRegularExpression(wildcard));
    }
    // "*.gif" and its kind are a plain suffix test, several times quicker than the expression.
    bySuffix_ = onlySuffixes;
    matcher_ = QRegularExpression(
        expressions.isEmpty()
            ? QStringLiteral("(?!)")
            : QStringLiteral("(?:") + expressions.join(QStringLiteral(")|(?:")) + u')',
        QRegularExpression::CaseInsensitiveOption);
}

bool NamePattern::suffixMatches(const FileName& name) const {
    const QByteArray& bytes = name.bytes();
    return std::any_of(suffixes_.begin(), suffixes_.end(), [&](const QByteArray& suffix) {
        return bytes.size() >= suffix.size() &&
               qstrnicmp(bytes.constData() + bytes.size() - suffix.size(), suffix.size(),
                         suffix.constData(), suffix.size()) == 0;
    });
}

bool NamePattern::matches(const FileName& name, const QString& shown) const {
    return bySuffix_ ? suffixMatches(name) : matcher_.match(shown).hasMatch();
}

bool NamePattern::matches(const FileName& name) const {
    return bySuffix_ ? suffixMatches(name) : matcher_.match(name.shown()).hasMatch();
}

}  // namespace zubrik
