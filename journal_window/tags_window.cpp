/*
 * Lists the journal's tags with the number of entries for each, and opens the search for all
 * entries of the tag chosen. A journal window has one such window, made at the first call of
 * openTags and found again by its object name. Each opening counts the tags anew, hands them to
 * the model and remembers which control had the focus. Closing gives the focus back.
 */
#include "journal_window/tags_window.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "journal_window/find_windows.h"
#include "journal_window/form1.h"
#include "journal_window/record_text.h"
#include "journal_window/row_list.h"

namespace journal_window {

class TagModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    struct Row {
        QString tag;
        int32_t entries = 0;
    };

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return section == 0 ? QStringLiteral("Tag") : QStringLiteral("Entries");
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const Row& row = rows_[static_cast<size_t>(index.row())];
        switch (role) {
            case Qt::DisplayRole:
                return index.column() == 0 ? QStringLiteral("#") + row.tag : QString::number(row.entries);
            // Either cell speaks for the whole row, as in "#garden, 3 entries", so a screen reader
            // need not visit both columns.
            case Qt::AccessibleTextRole:
                return QStringLiteral("#%1, %2 %3")
                    .arg(row.tag)
                    .arg(row.entries)
                    .arg(row.entries == 1 ? QStringLiteral("entry") : QStringLiteral("entries"));
            case Qt::TextAlignmentRole:
                return index.column() == 1 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
            default: return {};
        }
    }

    // The tag without the "#" that the list shows before it. The row is not checked here, so the
    // caller must pass one that exists, as choose does.
    const QString& tagAt(int row) const { return rows_[static_cast<size_t>(row)].tag; }

    // Replaces every row between the reset calls, so the views drop the indexes they held into the
    // old rows. The flag tells how the tags' bytes are decoded: as UTF-8, or as a field of the
    // record.
    void set(const std::vector<journal::TagCount>& tags, bool utf8) {
        beginResetModel();
        rows_.clear();
        for (const journal::TagCount& each : tags) {
            const QString tag =
                utf8 ? QString::fromUtf8(each.tag.data(), static_cast<qsizetype>(each.tag.size()))
                     : textFromField(each.tag);
            rows_.push_back({tag, each.entries});
        }
        endResetModel();
    }

private:
    std::vector<Row> rows_;
};

// The window flag gives it a frame of its own, while the parent still owns it and destroys it
// along with the journal window.
TagsWindow::TagsWindow(Form1& journalWindow)
    : QWidget(&journalWindow, Qt::Window), journalWindow_(journalWindow) {
    // openTags looks the window up by this name. If the two differed, every call would make
    // another window.
    setObjectName(QStringLiteral("Tags"));
    setWindowTitle(QStringLiteral("Tags"));
    tags_ = new RowList(this);
    tags_->rows()->setObjectName(QStringLiteral("tagList"));
    tags_->rows()->setAccessibleName(QStringLiteral("Tags"));
    model_ = new TagModel(this);
    tags_->setModel(model_);
    tags_->header()->resizeSection(0, fontMetrics().averageCharWidth() * 30);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("tagCount"));
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    auto* foot = new QHBoxLayout;
    foot->addWidget(count_, 1);
    foot->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tags_, 1);
    layout->addLayout(foot);
    resize(fontMetrics().averageCharWidth() * 50, fontMetrics().height() * 22);

    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(tags_->rows(), &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { choose(index.row()); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void TagsWindow::open() {
    QWidget* focus = QApplication::focusWidget();
    // A control of this window is not remembered: opening it again while it is in front would
    // otherwise send the focus back to the window being closed.
    if (focus != nullptr && focus->window() != this) returnFocus_ = focus;
    std::vector<journal::TagCount> tags;
    // The list is filled through a reference and read right after, so this relies on the count
    // being finished when whileBusy returns.
    journalWindow_.whileBusy([&] { tags = journalWindow_.journal().countTags(); });
    model_->set(tags, journalWindow_.journal().holdsText());
    count_->setText(tags.empty()
                        ? QStringLiteral("No entry holds a tag: write #word in an entry to give it one.")
                    : tags.size() == 1 ? QStringLiteral("1 tag.")
                                       : QStringLiteral("%1 tags.").arg(tags.size()));
    show();
    raise();
    activateWindow();
    tags_->rows()->setFocus();
}

void TagsWindow::choose(int row) {
    // An index that is not valid has row -1, and tagAt does no check of its own.
    if (row < 0 || row >= model_->rowCount()) return;
    openFindAllForTag(journalWindow_, model_->tagAt(row));
}

void TagsWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Back to the control that had the focus, or to the journal window where none had it.
    QWidget* back = returnFocus_ ? returnFocus_.data() : &journalWindow_;
    // The control may be in a window other than the journal's, and that window must be active
    // before the control can take the keyboard.
    back->window()->activateWindow();
    back->setFocus();
}

// Only direct children are searched, so a control of the same name deeper in the journal window is
// not considered. A window closed earlier is shown again with fresh counts.
void openTags(Form1& journalWindow) {
    auto* window = journalWindow.findChild<TagsWindow*>(QStringLiteral("Tags"), Qt::FindDirectChildrenOnly);
    if (window == nullptr) window = new TagsWindow(journalWindow);
    window->open();
}

}  // namespace journal_window
