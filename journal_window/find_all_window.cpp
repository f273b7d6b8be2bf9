#include "journal_window/find_all_window.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "controls/announcer.h"
#include "journal_window/find_windows.h"
#include "journal_window/form1.h"
#include "journal_window/record_text.h"
#include "journal_window/row_list.h"
#include "journal_window/search_text.h"
#include "store/record_blocks.h"

namespace journal_window {

namespace {

// The rating column's words: empty for none, where the calendar says "not rated".
QString ratingColumnWords(int16_t rating) {
    static const char* const kWords[] = {"Very Bad", "Bad", "Average", "Good", "Very Good"};
    return rating >= 1 && rating <= 5 ? QString::fromLatin1(kWords[rating - 1]) : QString();
}

// The first slice is small, so that the first rows show at once. Each slice after it is as large as the
// pace of the one before says can be read in about this time, up to sixteen times as large: a large
// journal is read in a few slices, each in parts at once as the search reads it (every slice waits for
// its slowest part), and the keys still answer between them.
constexpr int32_t kFirstSlice = 2 * store::RecordBlockReader::kRecordsPerBlock;
constexpr int32_t kMostGrowth = 16;
constexpr qint64 kSliceNs = 40'000'000;
constexpr qint64 kTellProgressMs = 200;

}  // namespace

// The rows of Find All: one found entry each, its texts decoded from the journal's encoding.
class FoundModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    struct Row {
        int32_t number = 0;
        QString day, date, rating, line;
        int markAt = 0, markLength = 0;
    };

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 5; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        static const char* const kHeadings[] = {"No.", "Weekday", "Date", "Rating", "Text"};
        return section >= 0 && section < 5 ? QString::fromLatin1(kHeadings[section]) : QVariant();
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const Row& row = rows_[static_cast<size_t>(index.row())];
        switch (role) {
            case Qt::DisplayRole:
                switch (index.column()) {
                    case 0: return QString::number(row.number);
                    case 1: return row.day;
                    case 2: return row.date;
                    case 3: return row.rating;
                    default: return row.line;
                }
            case Qt::AccessibleTextRole: return sentence(row);
            case Qt::TextAlignmentRole:
                return index.column() == 0 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
            case kMarkRole:
                return index.column() == 4 ? QVariant(QPoint(row.markAt, row.markLength)) : QVariant();
            default: return {};
        }
    }

    int32_t numberAt(int row) const { return rows_[static_cast<size_t>(row)].number; }

    void clear() {
        beginResetModel();
        rows_.clear();
        rows_.shrink_to_fit();
        endResetModel();
    }

    void add(const std::vector<journal::FoundEntry>& found, bool utf8) {
        if (found.empty()) return;
        auto text = [utf8](std::string_view bytes) {
            return utf8 ? QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()))
                        : textFromField(bytes);
        };
        const int first = rowCount();
        beginInsertRows({}, first, first + static_cast<int>(found.size()) - 1);
        for (const journal::FoundEntry& entry : found) {
            Row row;
            row.number = entry.number;
            row.day = text(entry.day);
            row.date = text(entry.date);
            row.rating = ratingColumnWords(entry.rating);
            const std::string_view line = entry.line;
            const QString before =
                (entry.cutBefore ? QStringLiteral("\u2026") : QString()) + text(line.substr(0, entry.markAt));
            const QString marked = text(line.substr(entry.markAt, entry.markLength));
            row.line = before + marked + text(line.substr(entry.markAt + entry.markLength)) +
                       (entry.cutAfter ? QStringLiteral("\u2026") : QString());
            row.markAt = static_cast<int>(before.size());
            row.markLength = static_cast<int>(marked.size());
            rows_.push_back(std::move(row));
        }
        endInsertRows();
    }

private:
    // A row as a screen reader says it: one sentence, as the journal window says an entry.
    static QString sentence(const Row& row) {
        QString text = QStringLiteral("Entry %1").arg(row.number);
        for (const QString& part : {row.day, row.date}) {
            if (!part.isEmpty()) text += QStringLiteral(", ") + part;
        }
        text +=
            row.rating.isEmpty() ? QStringLiteral(", not rated") : QStringLiteral(", rated ") + row.rating;
        return text + QStringLiteral(": ") + row.line.trimmed();
    }

    std::vector<Row> rows_;
};

FindAllWindow::FindAllWindow(Form1& journalWindow)
    : QWidget(&journalWindow, Qt::Window), journalWindow_(journalWindow) {
    setObjectName(QStringLiteral("FindAll"));
    setWindowTitle(QStringLiteral("Find All"));
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    findWhat_ = new QLineEdit(this);
    findWhat_->setObjectName(QStringLiteral("findWhat"));
    label->setBuddy(findWhat_);
    findButton_ = new QPushButton(QStringLiteral("&Find"), this);
    findButton_->setObjectName(QStringLiteral("findButton"));
    results_ = new RowList(this);
    results_->rows()->setObjectName(QStringLiteral("results"));
    results_->rows()->setAccessibleName(QStringLiteral("Entries found"));
    model_ = new FoundModel(this);
    results_->setModel(model_);
    QHeaderView* header = results_->header();
    const int unit = fontMetrics().averageCharWidth();
    for (const auto& [column, width] : {std::pair{0, 7}, {1, 11}, {2, 19}, {3, 10}})
        header->resizeSection(column, unit * width);
    // The count in a status bar, and said from within it: a screen reader then says it as it is, with no
    // "notification" before it.
    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    count_ = new QLabel(status);
    count_->setObjectName(QStringLiteral("foundCount"));
    announcer_ = new controls::Announcer(status);
    auto* close = new QPushButton(QStringLiteral("&Close"), status);
    status->addWidget(count_, 1);
    status->addPermanentWidget(close);

    auto* ask = new QHBoxLayout;
    ask->addWidget(label);
    ask->addWidget(findWhat_, 1);
    ask->addWidget(findButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(ask);
    layout->addWidget(results_, 1);
    layout->addWidget(status);
    resize(unit * 110, fontMetrics().height() * 24);

    connect(findWhat_, &QLineEdit::returnPressed, this, &FindAllWindow::find);
    connect(findButton_, &QPushButton::clicked, this, &FindAllWindow::find);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(results_->rows(), &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { showRow(index.row()); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    auto* next = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(next, &QShortcut::activated, this, [this] { moveRow(1); });
    auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this);
    connect(previous, &QShortcut::activated, this, [this] { moveRow(-1); });
    // Down from the field goes to the rows, as in a search box over a list.
    findWhat_->installEventFilter(this);
}

int FindAllWindow::rowCount() const { return model_->rowCount(); }

void FindAllWindow::open() {
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && focus->window() != this) returnFocus_ = focus;
    if (findWhat_->text().isEmpty() && journalWindow_.lastSearch())
        findWhat_->setText(journalWindow_.lastSearch()->shown);
    show();
    raise();
    activateWindow();
    findWhat_->setFocus();
    findWhat_->selectAll();
}

void FindAllWindow::findText(const QString& typed) {
    findWhat_->setText(typed);
    find();
}

void FindAllWindow::findTag(const QString& tag) {
    tagText_ = QStringLiteral("#") + tag;
    findWhat_->setText(tagText_);
    find();
}

void FindAllWindow::find() {
    ++pass_;
    searching_ = false;
    model_->clear();
    pattern_.reset();
    query_ = {};
    const QString typed = findWhat_->text();
    if (typed.isEmpty()) {
        count_->clear();
        return;
    }
    if (!tagText_.isEmpty() && typed == tagText_) {
        if (journalWindow_.journal().holdsText()) {
            query_.tag = tagText_.mid(1).toUtf8().toStdString();
        } else {
            query_.tag = fieldFromText(tagText_.mid(1));
        }
        shownQuery_ = tagText_;
    } else {
        tagText_.clear();
        // By the rules of the journal's own Search: the code page's, or those of UTF-8 text in any script.
        const SearchText search = searchTextFor(journalWindow_.journal(), typed);
        shownQuery_ = search.shown;
        pattern_ = search.text ? journal::FindPattern::compileText(search.pattern)
                               : journal::FindPattern::compile(search.pattern);
        if (!pattern_) {
            // As the search says of it: an unclosed "[" is no search text.
            count_->setText(QStringLiteral("Text : ") + search.shown +
                            QStringLiteral(" is not a valid search text."));
            announcer_->announce(count_->text());
            return;
        }
        query_.pattern = &*pattern_;
    }
    start();
}

void FindAllWindow::start() {
    ++pass_;
    // What was typed into the entry shown since is stored first, as the search stores it, so that the
    // pass finds it.
    journalWindow_.runWindowEvent([this] { journalWindow_.StoreEntry(); });
    model_->clear();
    next_ = 1;
    countTo_ = journalWindow_.journal().entryCount();
    sliceRecords_ = kFirstSlice;
    searching_ = true;
    // Said only once the pass has taken long enough for a person to wait: each change of the line is a
    // paint of the window, which on a journal read in a few milliseconds costs more than the reading.
    count_->clear();
    passTime_.start();
    scheduleSlice(0);
}

void FindAllWindow::scheduleSlice(int delayMs) {
    QTimer::singleShot(delayMs, this, [this, pass = pass_] {
        if (pass == pass_ && searching_) runSlice();
    });
}

void FindAllWindow::runSlice() {
    // Never inside another command's dialog: the command is halfway through its steps there.
    if (QApplication::activeModalWidget() != nullptr) {
        scheduleSlice(50);
        return;
    }
    bool more = false;
    journalWindow_.runWindowEvent([&] {
        const journal::Journal& journal = journalWindow_.journal();
        // An entry added or deleted since the pass began moves the numbers: the rows would lead to other
        // entries. The pass starts again over the journal as it is now.
        if (journal.entryCount() != countTo_) {
            start();
            return;
        }
        const int32_t last = std::min(countTo_, next_ + sliceRecords_ - 1);
        std::vector<journal::FoundEntry> found;
        QElapsedTimer took;
        took.start();
        journal.findAll(query_, next_, last, found);
        model_->add(found, journal.holdsText());
        const qint64 ns = std::max<qint64>(took.nsecsElapsed(), 1);
        const qint64 paced = (last - next_ + 1) * kSliceNs / ns;
        sliceRecords_ =
            static_cast<int32_t>(std::clamp<qint64>(paced, kFirstSlice, qint64{sliceRecords_} * kMostGrowth));
        next_ = last + 1;
        more = next_ <= countTo_;
    });
    if (!searching_) return;
    if (journalWindow_.hasEnded()) {
        searching_ = false;
        return;
    }
    if (more) {
        if (passTime_.elapsed() >= kTellProgressMs)
            count_->setText(QStringLiteral("Searching... %1 found so far.").arg(model_->rowCount()));
        scheduleSlice(0);
    } else if (next_ > countTo_) {
        finish();
    }
}

void FindAllWindow::finish() {
    searching_ = false;
    tellCount();
}

void FindAllWindow::tellCount() {
    const int found = model_->rowCount();
    if (found == 0) {
        count_->setText(QStringLiteral("No entry holds ") + shownQuery_ + QStringLiteral("."));
    } else if (found == 1) {
        count_->setText(QStringLiteral("1 entry found."));
    } else {
        count_->setText(QStringLiteral("%1 entries found.").arg(found));
    }
    announcer_->announce(count_->text());
}

void FindAllWindow::showRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    const int32_t number = model_->numberAt(row);
    if (journalWindow_.journal().entryCount() != countTo_) {
        // The journal has changed its numbering since: the row may lead to another entry.
        start();
        return;
    }
    journalWindow_.showFoundEntry(number);
}

void FindAllWindow::moveRow(int step) {
    const int rows = model_->rowCount();
    if (rows == 0) return;
    const QModelIndex current = results_->rows()->currentIndex();
    int row = current.isValid() ? current.row() + step : (step > 0 ? 0 : rows - 1);
    if (row < 0 || row >= rows) {
        // Said rather than beeped: the row stays, and the person hears why nothing moved.
        count_->setText(step > 0 ? QStringLiteral("No entry found after this one.")
                                 : QStringLiteral("No entry found before this one."));
        announcer_->announce(count_->text());
        announcer_->announceAgain();
        return;
    }
    results_->rows()->setCurrentIndex(results_->rows()->model()->index(row, 0));
    results_->rows()->setFocus();
    showRow(row);
}

bool FindAllWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == findWhat_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && model_->rowCount() > 0) {
        results_->rows()->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FindAllWindow::closeEvent(QCloseEvent* event) {
    ++pass_;
    searching_ = false;
    QWidget::closeEvent(event);
    // Back to the control that had the focus, or to the journal window where none had it.
    QWidget* back = returnFocus_ ? returnFocus_.data() : &journalWindow_;
    back->window()->activateWindow();
    back->setFocus();
}

namespace {

FindAllWindow& findAllOf(Form1& journalWindow) {
    auto* window =
        journalWindow.findChild<FindAllWindow*>(QStringLiteral("FindAll"), Qt::FindDirectChildrenOnly);
    return window != nullptr ? *window : *new FindAllWindow(journalWindow);
}

}  // namespace

void openFindAll(Form1& journalWindow) { findAllOf(journalWindow).open(); }

void openFindAllForTag(Form1& journalWindow, const QString& tag) {
    FindAllWindow& window = findAllOf(journalWindow);
    window.open();
    window.findTag(tag);
}

}  // namespace journal_window
