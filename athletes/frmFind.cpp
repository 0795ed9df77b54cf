/*
 * Runs a find dialog over the records of the window named by DataFormName, when
 * FindSearch::ServedWindow knows that window and it is a FindTarget. Form_Load clones that
 * window's recordset into TmpObj, so searching moves the clone's cursor and never the window's.
 * find() searches the clone by the field in Combo1, the text in Text1 and the mode in Combo2; only
 * a hit moves the window, by handing it the clone's bookmark. Form_Unload saves the dialog's
 * position and closes the clone, and it is reached from both done() and the destructor.
 */
#include "athletes/frmFind.h"

#include "athletes/logic/FindSearch.h"
#include "core/DbFile.h"
#include "core/FindTarget.h"
#include "core/Globals.h"
#include "core/LangClient.h"
#include "core/WindowRegistry.h"
#include "platform/data/DataControl.h"
#include "platform/error/VbError.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString Section = QStringLiteral("Settings");
}

frmFind::frmFind(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmFind"));
    // Closing destroys the dialog, so the destructor's Form_Unload runs on every close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *grid = new QGridLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    // The mode list is filled here, before Form_Load selects FindSearch::PartOfField in it.
    Combo2->addItems(FindSearch::ModeItems());
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command3 = new QPushButton(this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Text1->setMinimumWidth(220);
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(Text1, 0, 1);
    grid->addWidget(Command1, 0, 2);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Combo1, 1, 1);
    grid->addWidget(Command2, 1, 2);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(Combo2, 2, 1);
    grid->addWidget(Command3, 2, 2);
    // The dialog takes the size of its layout and cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(Text1, Combo1);
    setTabOrder(Combo1, Combo2);
    setTabOrder(Combo2, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);
    connect(Command1, &QPushButton::clicked, this, &frmFind::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmFind::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmFind::Command3_Click);
    // Text1's keys pass through eventFilter first, so Enter and double quotes are handled before
    // the line edit sees them.
    Text1->installEventFilter(this);
    Form_Load();
    Text1->setFocus();
}

frmFind::~frmFind()
{
    Form_Unload();
}

void frmFind::UpdateControls()
{
    setWindowTitle(GetLangString(10000));
    Command3->setText(GetLangString(10001));
    Command2->setText(GetLangString(10002));
    Combo2->setToolTip(GetLangString(10003));
    Combo1->setToolTip(GetLangString(10004));
    Command1->setText(GetLangString(10005));
    Text1->setToolTip(GetLangString(10006));
    Label3->setText(GetLangString(10007));
    Label2->setText(GetLangString(10008));
    Label1->setText(GetLangString(10009));
}

void frmFind::Form_Load()
{
    UpdateControls();
    // Settings hold each coordinate as text, with a default when none is stored; StoredPosition
    // converts it into the value that m_place.load takes.
    const auto left = FindSearch::StoredPosition(GetSetting(AppName, Section, QStringLiteral("frmFindleft"), QStringLiteral("225")), true);
    const auto top = FindSearch::StoredPosition(GetSetting(AppName, Section, QStringLiteral("frmFindtop"), QStringLiteral("2025")), true);
    m_place.load(this, left, top);

    // A window the search does not serve gives no lookup and no target. Combo1 then stays empty,
    // and find() returns at once.
    const auto served = FindSearch::ServedWindow(DataFormName);
    QWidget *window = served ? WindowRegistry::Find(DataFormName) : nullptr;
    if (auto *target = window ? qobject_cast<FindTarget *>(window) : nullptr) {
        m_data = target->findDataControl();
        // The search falls back to browsing only when the served entry asks for it and the window
        // is adding a record.
        const bool adding = served->editGuard && target->findAdding();
        try {
            if (m_data && adding) {
                // Back to browsing, from the first record, before anything is searched.
                m_data->setEnabled(true);
                m_data->Refresh();
            }
            if (m_data && m_data->recordset()) {
                // The clone lets the search walk rows without moving the window's current record.
                TmpObj = m_data->recordset()->Clone();
                // A clone stands on no row: the search starts from the first one.
                if (TmpObj->RecordCount() > 0)
                    TmpObj->MoveFirst();
            }
        } catch (const VbError &) {
            // If reading fails, there is no clone, and find() sends the focus back to Combo1.
            TmpObj.reset();
        }
        // The field list comes from the served entry; index 0 preselects its first field.
        Combo1->addItems(served->fields);
        Combo1->setCurrentIndex(0);
    }
    Combo2->setCurrentIndex(FindSearch::PartOfField);
}

void frmFind::Form_Unload()
{
    // Both done() and the destructor call Form_Unload; the flag makes the settings save and the
    // clone close happen only once.
    if (m_unloaded)
        return;
    m_unloaded = true;
    const QPoint place = StoredPlace::twips(this);
    SaveSetting(AppName, Section, QStringLiteral("frmFindleft"), QString::number(place.x()));
    SaveSetting(AppName, Section, QStringLiteral("frmFindtop"), QString::number(place.y()));
    if (TmpObj) {
        try {
            // A failing Close is ignored so that the clone is still released.
            TmpObj->Close();
        } catch (const VbError &) {
        }
        TmpObj.reset();
    }
}

void frmFind::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs after the base showEvent, once the window exists on screen.
    m_place.shown(this);
}

void frmFind::done(int r)
{
    // The position is saved while the dialog is still shown, before the base class finishes it.
    Form_Unload();
    QDialog::done(r);
}

// Command1 and Command2 differ only in the next flag given to FindSearch::Search.
void frmFind::Command1_Click() { find(false); }
void frmFind::Command2_Click() { find(true); }
void frmFind::Command3_Click() { close(); }

void frmFind::find(bool next)
{
    if (Combo1->currentText().isEmpty())
        return;
    // With no clone, or with the clone past its last row, there is nothing to search.
    if (!TmpObj || TmpObj->AtEOF()) {
        Combo1->setFocus();
        return;
    }
    QByteArray found;
    try {
        // The bookmark is kept so that a miss or a refusal puts the clone back where it stood.
        const QByteArray before = TmpObj->Bookmark();
        found = FindSearch::Search(TmpObj, Combo1->currentText(), Text1->text(), Combo2->currentIndex(), next);
        if (found.isEmpty()) {
            TmpObj->SetBookmark(before);
        } else if (m_data && m_data->recordset()) {
            // The window first settles what is typed on its record (a sample
            // row): a refusal is told there, and the window and the search
            // stay where they were.
            if (!m_data->mayLeave()) {
                TmpObj->SetBookmark(before);
                return;
            }
            // The clone's bookmark places the window's own recordset on the row that was found.
            m_data->recordset()->SetBookmark(found);
        }
    } catch (const VbError &e) {
        // The served window stays where it was.
        ShowDataError(e);
        return;
    }
    if (!found.isEmpty())
        return;
    // On a miss the user chooses: Yes keeps the dialog open to retype the text, and No closes it.
    // The "\n" argument puts a line break into the message.
    const int answer = Prompts().messageBox(FormatLangString(GetLangString(10500), {QStringLiteral("\n")}),
                                            Vb::YesNo + Vb::Information, GetLangString(10501));
    if (answer == Vb::Yes)
        Text1->setFocus();
    else
        close();
}

bool frmFind::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Text1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter runs a first search, as Command1 does, and leaves the focus on Command2, the
        // button that searches on with find(true).
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Command2->setFocus();
            Command1_Click();
            return true;
        }
        // A double quote is never typed into the search text: it beeps and is swallowed.
        if (key->text() == QLatin1String("\"")) {
            QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmFind::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the dialog through close(), so it takes the same path as Command3.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
