/*
 * Gives the Song family names a list of fallback faces and builds fonts that rely on it.
 */
#include "fonts.h"

#include <QStringList>

namespace tvk58 {

void InstallFontSubstitutions() {
    const QStringList song = {"Noto Serif CJK SC", "Noto Sans CJK SC", "WenQuanYi Zen Hei",
                              "AR PL UMing CN"};
    QFont::insertSubstitutions(QStringLiteral("宋体"), song);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), song);
}

QFont SongFont(double pointSize, bool bold) {
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    // The hint steers Qt towards a serif face when the family cannot be matched.
    font.setStyleHint(QFont::Serif);
    return font;
}

} // namespace tvk58
