// SPDX-License-Identifier: MIT
#include "ui/companions_text.h"

#include <QStringList>

#include <string>

#include "core/companion_names.h"
#include "ui/error_text.h"

namespace zubrik {

QString companionsText(const std::vector<FileName>& companions) {
    std::vector<std::string> names;
    names.reserve(companions.size());
    for (const FileName& companion : companions) names.push_back(companion.toStdString());
    QStringList kinds;
    for (const std::string& kind : companionKinds(names)) kinds << QString::fromStdString(kind);
    if (kinds.isEmpty()) return {};
    return QStringLiteral(" + ") + kinds.join(QStringLiteral(", "));
}

QString companionsSentText(const TransferOutcome& outcome) {
    std::vector<FileName> went;
    for (const CompanionOutcome& companion : outcome.companions) {
        went.push_back(companion.finalPath.lastPart());
    }
    return companionsText(went);
}

QString companionsUndoneText(const UndoOutcome& outcome) {
    if (outcome.result != UndoResult::Undone) return {};
    std::vector<FileName> back;
    for (const HistoryEntry& companion : outcome.entry.companions) {
        back.push_back(companion.finalPath.lastPart());
    }
    QString text = companionsText(back);
    if (outcome.companionsLeft > 0) {
        text += QStringLiteral("（一緒に送った %1 個のファイルを戻せませんでした: %2）")
                    .arg(outcome.companionsLeft)
                    .arg(reasonText(outcome.companionError));
    }
    return text;
}

}  // namespace zubrik
