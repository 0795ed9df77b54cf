/*
 * Offers every image of ImageList2 in a list, each shown with its key as text. Picking an item, by
 * double click or Enter, stores its key in IconKey and accepts the dialog. Escape also accepts,
 * but with IconKey cleared. The dialog's position is stored under its own settings section:
 * Form_Load restores it, and Form_Unload saves it once, whether reached from done() or from the
 * destructor.
 */
#include "athletes/frmIcons.h"

#include "athletes/logic/FindSearch.h"
#include "core/DataGlobals.h"
#include "core/Globals.h"
#include "core/LangClient.h"
#include "core/ProfileGlobals.h"
#include "platform/settings/Settings.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPixmap>
#include <QVBoxLayout>

namespace {
const QString Section = QStringLiteral("frmIcons");
}

frmIcons::frmIcons(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmIcons"));
    // Closing destroys the dialog, so the destructor's Form_Unload always runs.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_list);
    setFixedSize(200, 260);
    // A double click picks the item under it, which the click has already made current.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this]() { pickSelected(); });
    // The list's Enter and Escape are handled in eventFilter before the list acts on them.
    m_list->installEventFilter(this);
    Form_Load();
}

frmIcons::~frmIcons()
{
    Form_Unload();
}

void frmIcons::UpdateControls()
{
    setWindowTitle(GetLangString(16000));
}

void frmIcons::Form_Load()
{
    UpdateControls();
    // A stored position outside 16 bits, or not a whole number, leaves that
    // coordinate where the window opens.
    const auto left = FindSearch::StoredPosition(GetSetting(AppName, Section, QStringLiteral("Left")), true);
    const auto top = FindSearch::StoredPosition(GetSetting(AppName, Section, QStringLiteral("Top")), true);
    m_place.load(this, left, top);

    // Every icon is shown at the size the image list gives.
    m_list->setIconSize(QSize(ImageList2.ImageWidth(), ImageList2.ImageHeight()));
    for (const ImageList::Item &item : ImageList2.Items())
        new QListWidgetItem(QIcon(QPixmap::fromImage(item.picture)), item.key, m_list);
    // With a first row current, Enter can pick at once.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

void frmIcons::Form_Unload()
{
    // Both done() and the destructor call Form_Unload; the position is saved only once.
    if (m_unloaded)
        return;
    m_unloaded = true;
    const QPoint place = StoredPlace::twips(this);
    SaveSetting(AppName, Section, QStringLiteral("Left"), QString::number(place.x()));
    SaveSetting(AppName, Section, QStringLiteral("Top"), QString::number(place.y()));
}

void frmIcons::pickSelected()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item)
        return;   // an empty list: nothing to pick, the picker stays open
    IconKey = item->text();
    accept();
}

void frmIcons::clearIcon()
{
    // Clearing also accepts, so the caller tells a cleared icon from a picked one only by the
    // empty key.
    IconKey.clear();
    accept();
}

bool frmIcons::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            pickSelected();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            clearIcon();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmIcons::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        clearIcon();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;   // only the list picks
    QDialog::keyPressEvent(event);
}

void frmIcons::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The stored position is applied after the base showEvent has run.
    m_place.shown(this);
}

void frmIcons::done(int r)
{
    // The position is saved before the base class ends the dialog.
    Form_Unload();
    QDialog::done(r);
}
