#include "platform/FontDialog.h"

#include "platform/StandardDialog.h"
#include "platform/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QListView>
#include <QStringListModel>
#include <algorithm>
#include <cstdlib>
#include <map>

namespace platform {
namespace {

constexpr std::uint8_t kFixedPitchModern = 0x31; // FIXED_PITCH | FF_MODERN
constexpr std::uint8_t kVariablePitchSwiss = 0x22; // VARIABLE_PITCH | FF_SWISS

// The dialog's family list: the first of its three lists (family, style, size).
QListView* FamilyList(QFontDialog& dialog)
{
    const QList<QListView*> lists = dialog.findChildren<QListView*>();
    return lists.isEmpty() ? nullptr : lists.first();
}

// The dialog's style list: the second of its lists.
QListView* StyleList(QFontDialog& dialog)
{
    const QList<QListView*> lists = dialog.findChildren<QListView*>();
    return lists.size() < 2 ? nullptr : lists[1];
}

// Set while the font is being set in code, when a change of family is no choice of the user's.
constexpr const char* kSettingFont = "korvaSettingFont";

QStringListModel* FamilyModel(QFontDialog& dialog)
{
    QListView* list = FamilyList(dialog);
    return list ? qobject_cast<QStringListModel*>(list->model()) : nullptr;
}

// Qt lists the families alphabetically; this puts the fixed-pitch ones first and chooses the
// family that was chosen again. Qt fills the list anew when the font or the writing system is
// changed, so it runs after each.
void ListFixedPitchFirst(QFontDialog& dialog)
{
    QListView* list = FamilyList(dialog);
    QStringListModel* model = FamilyModel(dialog);
    if (!list || !model)
        return;
    const QString chosen = list->currentIndex().data().toString();
    QStringList families = model->stringList();
    std::stable_partition(families.begin(), families.end(), IsFixedPitchFamily);
    if (families == model->stringList())
        return;
    dialog.setProperty(kSettingFont, true);
    model->setStringList(families);
    const qsizetype row = families.indexOf(chosen);
    if (row >= 0)
        list->setCurrentIndex(model->index(static_cast<int>(row)));
    dialog.setProperty(kSettingFont, false);
}

// The dialog has no switch for its effects group (underline, strike-out); it is hidden, and the
// record keeps its own values. The sample group beside it keeps the height the two had shared,
// which it would otherwise lose.
void HideEffects(QFontDialog& dialog)
{
    constexpr int kSampleHeight = 90;
    for (QGroupBox* group : dialog.findChildren<QGroupBox*>()) {
        if (group->findChildren<QCheckBox*>().isEmpty())
            group->setMinimumHeight(kSampleHeight);
        else
            group->hide();
    }
}

// The upright style of `family` whose weight is nearest to regular or bold, as the dialog names
// it; empty when the family has none.
QString StyleOf(const QString& family, bool bold)
{
    const int wanted = bold ? QFont::Bold : QFont::Normal;
    QString best;
    int bestDistance = 0;
    for (const QString& style : QFontDatabase::styles(family)) {
        // Oblique styles are not italic to QFontDatabase::italic, so the style itself is asked.
        if (QFontDatabase::font(family, style, 12).style() != QFont::StyleNormal)
            continue;
        const int distance = std::abs(QFontDatabase::weight(family, style) - wanted);
        if (best.isEmpty() || distance < bestDistance) {
            best = style;
            bestDistance = distance;
        }
    }
    return best;
}

// When the user picks another family that lacks the style shown, Qt shows the family's first
// style, which may well be oblique or bold. The upright style of the record's weight is shown
// instead, as a user expects when only the face is changed.
void KeepUprightStyle(QFontDialog& dialog, bool bold)
{
    if (dialog.property(kSettingFont).toBool())
        return;
    const QFont current = dialog.currentFont();
    if (current.style() == QFont::StyleNormal && (current.weight() >= QFont::DemiBold) == bold)
        return;
    const QString style = StyleOf(current.families().value(0), bold);
    QListView* list = StyleList(dialog);
    auto* model = list ? qobject_cast<QStringListModel*>(list->model()) : nullptr;
    const qsizetype row = model ? model->stringList().indexOf(style) : -1;
    if (row >= 0)
        list->setCurrentIndex(model->index(static_cast<int>(row)));
}

QFontDialog* FontDialogOf(const ModalQuestion& question)
{
    return qobject_cast<QFontDialog*>(question.standard);
}

// The family that a face name is drawn with: its first substitute, or itself.
QString DrawnFamily(const QString& face)
{
    const QStringList substitutes = QFont::substitutes(face);
    return substitutes.isEmpty() ? face : substitutes.first();
}

// The dialog shows only the styles a family has (IPAGothic has no bold), so the weight and the
// slant of the record stay while the user leaves the style as it opened.
LogFont RecordOf(const QFont& chosen, const QFont& initial, const LogFont& record)
{
    LogFont result = record;
    const QString family = chosen.families().value(0);
    const QString face = FromCp932(record.FaceName());
    if (face.isEmpty() || DrawnFamily(face).compare(family, Qt::CaseInsensitive) != 0) {
        result.SetFaceName(ToCp932(family));
        result.pitchAndFamily
            = IsFixedPitchFamily(family) ? kFixedPitchModern : kVariablePitchSwiss;
    }
    if (chosen.pointSize() != initial.pointSize()) {
        result.height = static_cast<std::int16_t>(-std::max(1, QFontInfo(chosen).pixelSize()));
        result.width = 0;
    }
    if (chosen.weight() != initial.weight() || chosen.italic() != initial.italic()) {
        result.weight = static_cast<std::int16_t>(chosen.weight());
        result.italic = chosen.italic() ? 1 : 0;
    }
    return result;
}

} // namespace

bool IsFixedPitchFamily(const QString& family)
{
    static std::map<QString, bool> known;
    const auto found = known.find(family);
    if (found != known.end())
        return found->second;
    bool fixed = QFontDatabase::isFixedPitch(family);
    if (!fixed) {
        QFont font(family);
        font.setPixelSize(16);
        const QFontMetrics metrics(font);
        const int advance = metrics.horizontalAdvance(QLatin1Char('i'));
        fixed = advance > 0 && advance == metrics.horizontalAdvance(QLatin1Char('W'))
            && advance == metrics.horizontalAdvance(QLatin1Char('.'));
    }
    known.emplace(family, fixed);
    return fixed;
}

std::optional<LogFont> ChooseFontDialog(QWidget* owner, const LogFont& record)
{
    QFontDialog dialog(owner);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    // The size as the dialog shows it (points), so that a size left alone keeps the record's.
    // The dialog is opened on the family the record is drawn with (its substitute), at the size
    // in points it shows.
    QFont initial = Font(record).QtFont();
    const QFontInfo drawn(initial);
    initial.setFamily(drawn.family());
    initial.setPointSize(std::max(1, drawn.pointSize()));
    dialog.setCurrentFont(initial);
    initial = dialog.currentFont();
    ListFixedPitchFirst(dialog);
    HideEffects(dialog);
    for (QComboBox* writingSystems : dialog.findChildren<QComboBox*>()) {
        QObject::connect(writingSystems, &QComboBox::activated, &dialog,
            [&dialog] { ListFixedPitchFirst(dialog); });
    }
    if (QListView* families = FamilyList(dialog)) {
        QObject::connect(families->selectionModel(), &QItemSelectionModel::currentChanged, &dialog,
            [&dialog, bold = initial.weight() >= QFont::DemiBold] {
                KeepUprightStyle(dialog, bold);
            });
    }
    if (RunStandardDialog(dialog, Cp932FromUtf8("フォントの指定")) != IDOK)
        return std::nullopt;
    return RecordOf(dialog.currentFont(), initial, record);
}

bool SetDialogFont(const ModalQuestion& question, const QString& family, int pointSize, bool bold)
{
    QFontDialog* dialog = FontDialogOf(question);
    if (!dialog)
        return false;
    const int size = pointSize > 0 ? pointSize : dialog->currentFont().pointSize();
    QFont font(family, size, bold ? QFont::Bold : QFont::Normal);
    const QString style = StyleOf(family, bold);
    if (!style.isEmpty())
        font.setStyleName(style);
    dialog->setProperty(kSettingFont, true);
    dialog->setCurrentFont(font);
    dialog->setProperty(kSettingFont, false);
    ListFixedPitchFirst(*dialog);
    return true;
}

QStringList DialogFontFamilies(const ModalQuestion& question)
{
    QFontDialog* dialog = FontDialogOf(question);
    QStringListModel* model = dialog ? FamilyModel(*dialog) : nullptr;
    return model ? model->stringList() : QStringList();
}

QString DialogFontFamily(const ModalQuestion& question)
{
    QFontDialog* dialog = FontDialogOf(question);
    return dialog ? dialog->currentFont().families().value(0) : QString();
}

} // namespace platform
