#pragma once
// The altitude-sample panel of the climbs and routes windows (Picture1): the
// grid DBGrid1 over the samples of one card, the sample counter Label9, the
// profile button cmdShowAlti and the close button cmdpct1Close. The grid reads
// the card's samples by their key, a page at a time as it shows them, and
// writes each row alone, so typing costs the same on a card of any length.
//
// The grid writes a typed row when the cursor leaves it; the card saves the
// pending row through commitPending() before anything else takes the panel
// away (a move to another card, closing the panel or the window, the profile).
#include <QFrame>
#include <QString>
#include <QVariant>

class DeferredMessage;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTableView;

namespace data {
class HeaderRowSelection;
class RecordsetModel;
class RowCommitOnLeave;
}

class SamplePanel : public QFrame {
    Q_OBJECT
public:
    struct Setup {
        QString samplesTable;     // CampioniSalite / CampioniPercorsi
        int duplicate = 0;        // message texts
        int emptyDistance = 0;
        int emptyHeight = 0;
        int deleteQuestion = 0;   // asked before a stored row is deleted
        int outOfRange = 0;       // "Field %1 takes a whole number from %2 to %3."
        bool refreshAfterAdd = false;   // the grid puts its rows in distance order after a row is added
    };
    SamplePanel(const Setup &setup, QWidget *parent = nullptr);
    // Closes a cell editor still open and takes the grid's rules off the
    // model, so nothing the grid does while it is taken apart reaches them.
    ~SamplePanel() override;

    // Shows the samples of the named card, in distance order. Throws VbError.
    void load(const QString &cardName);
    // The card whose samples are shown.
    QString cardName() const { return m_cardName; }
    // Writes a typed row that is still pending. True when nothing is left
    // pending; false when the row or the open editor's text was refused, a
    // refusal is still waiting to be told, or the database failed: the grid
    // then has the keyboard again. A refusal is told once the caller's event
    // has been handled (Later: a move asked for by a key in the grid's
    // editor), or before returning (Now: a button or the window closing,
    // after which the panel may be gone).
    enum class Tell { Later, Now };
    bool commitPending(Tell when = Tell::Later);
    // The card's stored samples (the rows counted, with those added and less
    // those deleted since).
    int SampleTotal() const;
    // Makes the Distance cell of the empty new row the grid's current cell.
    void toNewRow();

    data::RecordsetModel *model() const { return m_model; }
    QTableView *grid() const { return m_grid; }
    QPushButton *cmdShowAlti() const { return m_show; }
    QPushButton *cmdpct1Close() const { return m_close; }

    void setColumnCaption(int column, const QString &caption);
    // Column widths, keyed by the captions in the current language.
    void restoreWidths(const QString &section);
    void saveWidths(const QString &section) const;

    // A key in the grid or its cell editor, before the control sees it; true
    // when the panel acted on it.
    bool gridKey(QWidget *target, QKeyEvent *key);
    bool inGrid(const QWidget *w) const;
    // The width the panel needs to show every column whole.
    int neededWidth() const;
    // The height that shows ten rows.
    int neededHeight() const;

signals:
    void profileRequested();
    void closeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pickIcon(const QModelIndex &cell);
    void tell(const QString &text);
    void showCount();

    Setup m_setup;
    QString m_cardName;
    data::RowCommitOnLeave *m_rowWriter = nullptr;   // child of the grid
    data::HeaderRowSelection *m_rowSelection = nullptr;   // child of the grid
    DeferredMessage *m_teller = nullptr;   // the grid's refusals, told once the view is done
    QLabel *m_caption = nullptr;
    QLabel *m_count = nullptr;
    QTableView *m_grid = nullptr;
    data::RecordsetModel *m_model = nullptr;
    QPushButton *m_show = nullptr;
    QPushButton *m_close = nullptr;
};
