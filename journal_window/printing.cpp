// File, Print...: the entry shown, or a range of entries, through Qt's print dialog. Printing reads the
// journal and writes nothing: the entry shown is printed as the window shows it, stored or not.
#include "journal_window/printing.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "controls/text_box.h"
#include "journal_window/form1.h"
#include "journal_window/record_text.h"
#include "platform/messages.h"
#include "store/code_page.h"
#include "store/fixed_text.h"

namespace journal_window {

PrintRangeDialog::PrintRangeDialog(int32_t currentEntry, int32_t entryCount, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("PrintRange"));
    setWindowTitle(QStringLiteral("Print"));
    auto* layout = new QVBoxLayout(this);
    shown_ = new QRadioButton(QStringLiteral("The &entry shown (entry %1)").arg(currentEntry), this);
    shown_->setObjectName(QStringLiteral("optShown"));
    shown_->setChecked(true);
    range_ = new QRadioButton(QStringLiteral("Entries &from"), this);
    range_->setObjectName(QStringLiteral("optRange"));
    from_ = new QSpinBox(this);
    from_->setObjectName(QStringLiteral("spinFrom"));
    to_ = new QSpinBox(this);
    to_->setObjectName(QStringLiteral("spinTo"));
    for (QSpinBox* box : {from_, to_}) box->setRange(1, entryCount);
    from_->setValue(1);
    to_->setValue(entryCount);
    from_->setAccessibleName(QStringLiteral("First entry"));
    to_->setAccessibleName(QStringLiteral("Last entry"));
    auto* toLabel = new QLabel(QStringLiteral("&to"), this);
    toLabel->setBuddy(to_);
    auto* row = new QHBoxLayout;
    row->addWidget(range_);
    row->addWidget(from_);
    row->addWidget(toLabel);
    row->addWidget(to_);
    row->addStretch();
    layout->addWidget(shown_);
    layout->addLayout(row);
    // Choosing a number means the range.
    for (QSpinBox* box : {from_, to_})
        connect(box, &QSpinBox::valueChanged, range_, [this] { range_->setChecked(true); });
    // The range runs forward whichever end is moved.
    connect(from_, &QSpinBox::valueChanged, to_, [this](int v) {
        if (to_->value() < v) to_->setValue(v);
    });
    connect(to_, &QSpinBox::valueChanged, from_, [this](int v) {
        if (from_->value() > v) from_->setValue(v);
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool PrintRangeDialog::shownOnly() const { return shown_->isChecked(); }
int32_t PrintRangeDialog::first() const { return from_->value(); }
int32_t PrintRangeDialog::last() const { return to_->value(); }

namespace {

QString ratingLine(int16_t rating) {
    static const char* const kWords[] = {"Very Bad", "Bad", "Average", "Good", "Very Good"};
    if (rating >= 1 && rating <= 5) return QStringLiteral("Rating: ") + QLatin1String(kWords[rating - 1]);
    if (rating == 0) return QStringLiteral("Rating: none");
    return QStringLiteral("Rating: %1 (not on the scale)").arg(rating);
}

// The window keeps a lone LF and a lone CR apart from its line breaks, and a sealed journal's text holds
// CR LF; on paper each is one line break.
QString paperText(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const char16_t stand : {store::kLoneLineFeed, store::kLoneCarriageReturn, u'\r'})
        text.replace(QChar(stand), QLatin1Char('\n'));
    return text;
}

}  // namespace

void addPrintedEntry(QTextCursor& cursor, const PrintedEntry& entry) {
    QTextBlockFormat headingBlock;
    headingBlock.setHeadingLevel(2);
    headingBlock.setTopMargin(cursor.position() == 0 ? 0 : 18);
    headingBlock.setBottomMargin(2);
    headingBlock.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
    QTextCharFormat headingChars;
    headingChars.setFontWeight(QFont::Bold);
    headingChars.setFontPointSize(13);
    if (cursor.position() != 0) cursor.insertBlock();
    cursor.setBlockFormat(headingBlock);
    QString heading = QStringLiteral("Entry %1").arg(entry.number);
    if (!entry.day.isEmpty() || !entry.date.isEmpty()) {
        heading += QStringLiteral(": ") + entry.day;
        if (!entry.day.isEmpty() && !entry.date.isEmpty()) heading += QStringLiteral(", ");
        heading += entry.date;
    }
    cursor.insertText(heading, headingChars);

    QTextBlockFormat plainBlock;
    plainBlock.setBottomMargin(6);
    QTextCharFormat ratingChars;
    ratingChars.setFontItalic(true);
    ratingChars.setFontPointSize(10);
    cursor.insertBlock(plainBlock);
    cursor.insertText(ratingLine(entry.rating), ratingChars);

    QTextCharFormat textChars;
    textChars.setFontPointSize(11);
    const QString text =
        entry.damaged ? QStringLiteral("(This entry is damaged and cannot be read.)") : paperText(entry.text);
    if (text.isEmpty()) return;
    QTextBlockFormat textBlock;
    cursor.insertBlock(textBlock);
    cursor.insertText(text, textChars);
}

void Form1::mnuFilePrint_Click() {
    PrintRangeDialog range(CurrentEntry, journal_.entryCount(), this);
    const bool rangeChosen = range.exec() == QDialog::Accepted;
    // The program may have been asked to end while a dialog waited.
    journal_.leaveIfEnded();
    if (!rangeChosen) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Wendle Journal"));
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print"));
    const bool printerChosen = dialog.exec() == QDialog::Accepted;
    journal_.leaveIfEnded();
    if (!printerChosen) return;

    const BusyCommand busy(*this);
    QTextDocument document;
    document.setDefaultFont(font());
    QTextCursor cursor(&document);
    // The entry shown as the window shows it; a damaged sealed record nobody has typed into yet is said to
    // be damaged, as the window says it.
    const auto shownEntry = [this] {
        const int16_t rating = journal_.holdsText() ? windowText().rating : windowRecord().Rating;
        return PrintedEntry{
            CurrentEntry, ui_.labelDay->text(),         ui_.labelDate->text(), rawText(*ui_.Text3),
            rating,       damagedShown_ == CurrentEntry};
    };
    if (range.shownOnly()) {
        addPrintedEntry(cursor, shownEntry());
    } else {
        const bool utf8 = journal_.holdsText();
        const auto fromRecord = [utf8](std::string_view bytes) {
            const std::string_view trimmed = store::trimSpaces(bytes);
            return utf8 ? QString::fromUtf8(trimmed.data(), static_cast<qsizetype>(trimmed.size()))
                        : textFromField(trimmed);
        };
        journal_.eachEntry(range.first(), range.last(), [&](const journal::RecordView& record) {
            if (record.number == CurrentEntry) {
                addPrintedEntry(cursor, shownEntry());
                return;
            }
            addPrintedEntry(cursor, {record.number, fromRecord(record.day), fromRecord(record.date),
                                     fromRecord(record.text), record.rating, record.damaged});
        });
    }
    document.print(&printer);
    // Qt says nothing of a printer that failed (a file that cannot be made, a queue that refused the job):
    // the person is told, rather than left to think the pages are on their way.
    if (printer.printerState() == QPrinter::Error) {
        const QString where =
            printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        platform::warn(host_, this, QStringLiteral("The entries could not be printed to %1.").arg(where));
    }
}

}  // namespace journal_window
