#pragma once
// The words a tool tip shows: Qt draws one that looks like markup as markup.
#include <QString>
#include <QTextDocument>

namespace velmorant::test {

inline QString shownToolTip(const QString& tip) {
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

}  // namespace velmorant::test
