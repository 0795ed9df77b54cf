/*
 * The profile window builds its menu, drawing frame, grid of stretch readings and status panels,
 * and keeps each control by name for later lookup. It redraws the profile whenever the surface
 * asks. Options and background colour are read when the window is built. They are saved with its
 * placement on unload, which runs once, whichever of close or destruction comes first. Run-wide
 * copies let a window opened later start from the last one's values. Left-button presses give a
 * cursor read-out, and right-button drags measure a stretch between two points; both are drawn as
 * overlays.
 */
#include "profile/frmAltimetria.h"

#include "core/DbFile.h"
#include "core/Globals.h"
#include "core/LangClient.h"
#include "core/MDIfrmBike.h"
#include "core/ProfileExport.h"
#include "core/ProfileGlobals.h"
#include "core/Validators.h"
#include "core/WindowKeys.h"
#include "core/WindowRegistry.h"
#include "platform/error/VbError.h"
#include "platform/ui/Prompt.h"
#include "profile/DrawingFrame.h"
#include "profile/DrawingWindow.h"
#include "profile/PictureExport.h"
#include "profile/ProfileSvg.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The options outlive the window within a run: a later load starts from the
// values the window had when it closed, before the store is read again.
ProfileOptions &RunOptions()
{
    // Built on first use and kept to the end of the program; Form_Unload writes it back and
    // Form_Load copies from it.
    static ProfileOptions options;
    return options;
}
// The background colour, in the packed form Form_Unload builds with red in the low byte.
int32_t g_runBkgColor = ProfileSettings::DefaultBkgColor;

// Object names of the status panels, in the order they are added; the texts and read-outs find the
// panels by these names.
const char *const PanelKeys[6] = {"Distanza", "Altezza", "Pendenza", "Tempo", "Località", "Size"};
} // namespace

frmAltimetria::frmAltimetria(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmAltimetria"));
    // Closing deletes the window: closeEvent unloads first, so the destructor then finds
    // m_unloaded set.
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    // Form_Load looks controls up by name, so buildControls must run first.
    Form_Load();
}

frmAltimetria::~frmAltimetria()
{
    // A window destroyed without passing through closeEvent still saves its options and placement,
    // and m_unloaded keeps this from running twice.
    if (!m_unloaded)
        Form_Unload();
}

DrawingSurface *frmAltimetria::Picture1() const { return m_frame->Picture1(); }

// Outer takes a non-const pointer, but it only reads the parent widget.
QWidget *frmAltimetria::OuterWindow() const { return DrawingWindow::Outer(const_cast<frmAltimetria *>(this)); }

// Value labels get a sunken frame, a minimum width and right alignment, while captions stay plain;
// both are entered in m_controls under their name.
QLabel *frmAltimetria::makeLabel(const QString &name, QWidget *parent, bool value)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    if (value) {
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setMinimumWidth(56);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    m_controls.insert(name, l);
    return l;
}

void frmAltimetria::buildControls()
{
    QVBoxLayout *outer = DrawingWindow::LayOut(this, m_menuBar, m_menu);
    // Each command calls its member slot through a pointer to member, so every line below gives
    // only name, shortcut and handler.
    auto item = [&](const char *name, const QKeySequence &keys, void (frmAltimetria::*slot)()) {
        DrawingWindow::AddItem(this, m_menu, m_items, name, keys, [this, slot] { (this->*slot)(); });
    };
    item("mnuGraph", QKeySequence(Qt::CTRL | Qt::Key_G), &frmAltimetria::mnuGraph_Click);
    m_menu->addSeparator()->setObjectName(QStringLiteral("mnuSep"));
    item("mnuSaveBmp", QKeySequence(Qt::CTRL | Qt::Key_S), &frmAltimetria::mnuSaveBmp_Click);
    m_menu->addSeparator()->setObjectName(QStringLiteral("mnuSep1"));
    item("mnuAltiPrint", QKeySequence(Qt::CTRL | Qt::Key_P), &frmAltimetria::mnuAltiPrint_Click);
    item("mnuAltiImposta", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12), &frmAltimetria::mnuAltiImposta_Click);
    m_menu->addSeparator()->setObjectName(QStringLiteral("mnuSep2"));
    item("mnuCopy", QKeySequence(Qt::CTRL | Qt::Key_C), &frmAltimetria::mnuCopy_Click);

    m_frame = new DrawingFrame(this);
    outer->addWidget(m_frame, 1);
    // The frame's own children are entered under the names they carry, so they are looked up like
    // the window's own controls.
    for (const char *n : {"Picture2", "HScroll1", "HScroll2"})
        m_controls.insert(QString::fromLatin1(n), m_frame->findChild<QWidget *>(QString::fromLatin1(n)));
    m_controls.insert(QStringLiteral("Picture1"), m_frame->Picture1());
    for (int i = 0; i < 3; ++i)
        m_controls.insert(QStringLiteral("Label1(%1)").arg(i), m_frame->Label1(i));

    // The marked stretch: captions Label2(0..7) with their values and boxes.
    QWidget *top = m_frame->TopArea();
    auto *grid = new QGridLayout(top);
    grid->setContentsMargins(12, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    struct Cell {
        int caption;
        const char *value;
        int row, col;
    };
    // Values whose name begins with "txt" become editable boxes and the rest become read-only
    // labels.
    const Cell cells[8] = {{0, "lblDist", 0, 0}, {1, "lblDisl", 0, 1}, {2, "lblPend", 0, 2}, {3, "txtTime", 1, 0},
                           {4, "lblVel", 1, 1}, {5, "lblVam", 1, 2}, {6, "txtPeso", 0, 3}, {7, "lblPotenza", 1, 3}};
    for (const Cell &c : cells) {
        QLabel *caption = makeLabel(QStringLiteral("Label2(%1)").arg(c.caption), top, false);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Each cell takes two grid columns, caption then value; col 3 (txtPeso) lands in grid
        // columns 6 and 7.
        grid->addWidget(caption, c.row, c.col * 2);
        QWidget *value = nullptr;
        if (QByteArray(c.value).startsWith("txt")) {
            auto *box = new QLineEdit(top);
            box->setObjectName(QString::fromLatin1(c.value));
            box->setMaximumWidth(80);
            box->setMinimumWidth(60);
            m_controls.insert(box->objectName(), box);
            value = box;
        } else {
            value = makeLabel(QString::fromLatin1(c.value), top, true);
        }
        grid->addWidget(value, c.row, c.col * 2 + 1);
    }
    // Column 8, past the last value in column 7, takes all spare width, so the cells stay packed
    // to the left.
    grid->setColumnStretch(8, 1);
    // Installed after the loop, since the boxes exist only once it has run.
    FieldValidator::Install(static_cast<QLineEdit *>(Control(QStringLiteral("txtPeso"))), FieldValidator::Decimal, 0,
                            FieldValidator::DecimalCheck);
    FieldValidator::Install(static_cast<QLineEdit *>(Control(QStringLiteral("txtTime"))), FieldValidator::Time, 0,
                            FieldValidator::TimeCheck);
    // Ctrl+C copies the drawing wherever the focus is, these boxes included.
    for (const char *box : {"txtPeso", "txtTime"})
        WindowKeys::Claim(Control(QString::fromLatin1(box)), MenuItem(QStringLiteral("mnuCopy")));

    m_status = DrawingWindow::NewStatusBar(this);
    for (const char *key : PanelKeys) {
        auto *panel = new QLabel(m_status);
        // fromUtf8, because one key, "Località", is not plain ASCII.
        panel->setObjectName(QString::fromUtf8(key));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The read-out panels may cut a long place name; the drawing's size,
        // short in every language, always shows whole.
        if (qstrcmp(key, "Size") != 0)
            panel->setMinimumWidth(90);
        m_status->addWidget(panel, 1);
        m_panels.insert(QString::fromUtf8(key), panel);
    }
    outer->addWidget(m_status);

    // Connected last, when the frame and panels the handlers use all exist.
    DrawingWindow::ConnectSurface(m_frame->Picture1(), this);
}

// ---------------------------------------------------------------------------
// Loading and unloading

void frmAltimetria::Form_Load()
{
    // Texts are set in the user's language before anything is shown.
    UpdateControls();
    // The main window's status bar stays hidden while this window is open and comes back on
    // unload.
    setMainStatusBarVisible(false);
    AltimetriaOpen = -1;
    Options = RunOptions();
    int32_t bkg = g_runBkgColor;
    // Load starts from the run's last options and colour, so whatever the store lacks keeps those
    // values.
    ProfileSettings::Load(AppName, Options, bkg);
    m_frame->Picture1()->SetBackColor(ColourOf(bkg));
    // The origin comes from stored fractions of the profile's distance and span: an X0Perc of 0.1
    // over a distance of 50,000 gives 5,000.
    m_view.OriginX = Options.X0Perc * ProfileDistance;
    m_view.OriginY = Options.Y0Perc * ProfileSpan;
    m_tag = QStringLiteral("LOADING");
    ProfileSettings::LoadPlacement(AppName, m_placement);
    // Only the size is applied here; the place waits for showEvent, which restores it on the outer
    // window.
    resize(DrawingWindow::StoredSize(m_placement));
    m_tag.clear();
    setWindowTitle(ProfileName);
}

void frmAltimetria::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show restores the placement, so later shows keep wherever the user put the
    // window.
    if (m_placed)
        return;
    m_placed = true;
    // The stored size and place are those of the outer window.
    m_tag = QStringLiteral("LOADING");
    DrawingWindow::Restore(OuterWindow(), m_placement);
    m_tag.clear();
}

void frmAltimetria::closeEvent(QCloseEvent *event)
{
    if (!m_unloaded)
        Form_Unload();
    // Accepting lets the close go on, and with WA_DeleteOnClose the window is then deleted.
    event->accept();
}

void frmAltimetria::Form_Unload()
{
    // Set first, so the destructor that follows a close does not unload again.
    m_unloaded = true;
    // Capture fails while minimised, and the stored placement then stays as it was.
    if (DrawingWindow::Capture(this, m_placement))
        ProfileSettings::SavePlacement(AppName, m_placement);
    const QColor back = m_frame->Picture1()->BackColor();
    // Red goes in the low byte: red 255, green 128, blue 0 gives 255 | 32768 | 0 = 33023.
    const int32_t bkg = back.red() | (back.green() << 8) | (back.blue() << 16);
    ProfileSettings::Save(AppName, Options, bkg);
    // Copied back for the run, so the next window opened starts from these values.
    RunOptions() = Options;
    g_runBkgColor = bkg;
    AltimetriaOpen = 0;
    setMainStatusBarVisible(true);
}

void frmAltimetria::setMainStatusBarVisible(bool visible)
{
    // Nothing is changed when there is no main window.
    if (MDIfrmBike *main = MDIfrmBike::instance())
        main->statusBar()->setVisible(visible);
}

// ---------------------------------------------------------------------------
// Texts

void frmAltimetria::UpdateControls()
{
    auto tip = [&](const char *name, int id) { Control(QString::fromLatin1(name))->setToolTip(GetLangString(id)); };
    auto caption = [&](const char *name, int id) {
        static_cast<QLabel *>(Control(QString::fromLatin1(name)))->setText(GetLangString(id));
    };
    auto panel = [&](const char *key, int text, int tipId) {
        QLabel *p = Panel(QString::fromUtf8(key));
        p->setText(GetLangString(text));
        p->setToolTip(GetLangString(tipId));
    };
    tip("txtPeso", 2000);
    tip("txtTime", 2001);
    panel("Distanza", 2002, 2004);
    panel("Altezza", 2005, 2007);
    panel("Pendenza", 2008, 2010);
    panel("Tempo", 2011, 2013);
    panel("Località", 2014, 2016);
    panel("Size", 2017, 2019);
    tip("lblPotenza", 2020);
    // Captions run from 7 down to 0 while ids rise from 2021, so Label2(7) takes 2021 and
    // Label2(0) takes 2028.
    for (int i = 7; i >= 0; --i)
        caption(QStringLiteral("Label2(%1)").arg(i).toLatin1().constData(), 2021 + (7 - i));
    tip("lblVam", 2029);
    tip("lblVel", 2030);
    tip("lblPend", 2031);
    tip("lblDisl", 2032);
    tip("lblDist", 2033);
    // The option menu's title, left empty by LayOut, is set here.
    m_menu->setTitle(GetLangString(2034));
    MenuItem(QStringLiteral("mnuGraph"))->setText(GetLangString(2035));
    MenuItem(QStringLiteral("mnuSaveBmp"))->setText(GetLangString(2036));
    MenuItem(QStringLiteral("mnuAltiPrint"))->setText(GetLangString(2037));
    MenuItem(QStringLiteral("mnuAltiImposta"))->setText(GetLangString(2038));
    MenuItem(QStringLiteral("mnuCopy"))->setText(GetLangString(2039));
}

// ---------------------------------------------------------------------------
// Drawing

void frmAltimetria::Picture1_Resize()
{
    DrawingSurface *surface = m_frame->Picture1();
    // Counted before drawing, so a redraw that throws is counted too.
    ++m_redraws;
    try {
        // The profile is drawn on a fresh image that the surface takes only after RenderProfile
        // returns, so a thrown error leaves the former picture and m_view as they were.
        QImage image = surface->NewImage();
        const RenderResult r = RenderProfile(image, surface->BackColor(), Options, ProfileInput::FromHandoff(),
                                             &ImageList2);
        // Taken from this render, so the read-outs map pixels with the scales just drawn.
        m_view = r.view;
        surface->SetImage(image);
        Panel(QStringLiteral("Size"))->setText(r.sizeText);
        Panel(QStringLiteral("Size"))->setToolTip(r.sizeTip);
        m_frame->PlacePanBar();
        // A background that could not be drawn is reported only after the profile is shown.
        if (r.backgroundFailed)
            MsgBox(GetLangString(2519), Vb::Critical);
    } catch (const VbError &e) {
        // Errors are shown here rather than passed on, since this runs from the surface's redraw
        // signal.
        ShowDataError(e);
    } catch (const std::exception &) {
        ShowDataError();
    }
}

// ---------------------------------------------------------------------------
// Menu

void frmAltimetria::mnuGraph_Click()
{
    WindowRegistry::Show(QStringLiteral("frmGraphSettings"), true);
}

void frmAltimetria::mnuSaveBmp_Click()
{
    PictureExportSpec spec;
    spec.titleText = 2500;
    spec.filterText = 2501;
    spec.failText = 2502;
    spec.proposedName = ProfileName;
    spec.svgOffered = true;
    spec.settingsSection = QStringLiteral("frmAltimetria");
    // The SVG is built only when the chosen type calls for it, through this lambda.
    SavePictureAs(spec, m_frame->Picture1()->Image(), [this] { return SvgBytes(ProfileName); });
}

QByteArray frmAltimetria::SvgBytes(const QString &name)
{
    // With no database open, this raises before anything is built; SavePictureAs catches the
    // VbError and shows its description with the failure.
    if (!CurrentDb)
        RaiseError(ProfileSvg::ErrNotDrawable, QStringLiteral("No database is open"));
    ProfileSvg::Request r;
    r.name = name;
    r.route = ProfileClimbRate == QLatin1String(" --- ");
    // The SVG takes the size of the area last drawn, so it matches the picture on screen.
    r.width = m_view.ClientRect.width();
    r.height = m_view.ClientRect.height();
    r.creditLink = HomePageAddress();
    return ProfileSvg::Write(*CurrentDb, r, Options);
}

void frmAltimetria::SaveAsSVG(const QString &name, const QString &svgFile)
{
    // Unlike the menu command, this lets an error raised by SvgBytes reach the caller.
    WriteWholeFile(svgFile, SvgBytes(name));
}

void frmAltimetria::mnuAltiPrint_Click() { MyPrint(); }
void frmAltimetria::mnuAltiImposta_Click() { DrawingFrame::PrinterSetup(); }
void frmAltimetria::mnuCopy_Click() { m_frame->Copy(); }

void frmAltimetria::MyPrint() { DrawingWindow::Print(*m_frame, windowTitle()); }

// ---------------------------------------------------------------------------
// Read-out

void frmAltimetria::Picture1_MouseDown(Qt::MouseButton button, Qt::MouseButtons, const QPointF &pixel)
{
    DrawingSurface *surface = m_frame->Picture1();
    // The mode is set before the scale check, so even an ignored press changes the mode that
    // MouseUp sets back.
    surface->SetDrawMode(14);
    // A zero or negative scale leaves no usable mapping from pixels to profile units, so the press
    // is ignored.
    if (m_view.PixelsPerUnitX <= 0 || m_view.PixelsPerUnitY <= 0)
        return;
    const QPointF point = m_view.FromPixel(pixel);
    if (button == Qt::LeftButton) {
        if (ProfileReadout::InGraphArea(m_view, point.x(), point.y()))
            cursorReadout(point);
    } else if (button == Qt::RightButton) {
        // The right button only records where the stretch begins; moves with it held then draw and
        // measure it.
        m_markStart = point;
    }
}

void frmAltimetria::Picture1_MouseMove(Qt::MouseButtons buttons, const QPointF &pixel)
{
    if (m_view.PixelsPerUnitX <= 0 || m_view.PixelsPerUnitY <= 0)
        return;
    const QPointF point = m_view.FromPixel(pixel);
    // The buttons must match exactly one button, so with both held neither read-out runs.
    if (buttons == Qt::LeftButton)
        cursorReadout(point);
    else if (buttons == Qt::RightButton)
        markReadout(point);
}

void frmAltimetria::Picture1_MouseUp(Qt::MouseButton button, const QPointF &)
{
    m_frame->Picture1()->SetDrawMode(13);
    // The cross cursor set by cursorReadout is removed only when the left button is released.
    if (button == Qt::LeftButton)
        m_frame->Picture1()->unsetCursor();
}

void frmAltimetria::cursorReadout(const QPointF &point)
{
    // Checked again, because a move with the button held can leave the graph area.
    if (!ProfileReadout::InGraphArea(m_view, point.x(), point.y()))
        return;
    DrawingSurface *surface = m_frame->Picture1();
    surface->setCursor(Qt::CrossCursor);
    surface->Cls();
    // The line rises from the origin to two text heights above the span; fabs is used since the
    // text height may be negative.
    const double top = m_view.OriginY + m_view.span + 2 * std::fabs(m_view.textHeightZ);
    const QPointF a = m_view.ToPixel(point.x(), m_view.OriginY), b = m_view.ToPixel(point.x(), top);
    // The repaint area is the line's box widened by 2 pixels on each side, so the pen is covered
    // whole.
    const QRect bounds = QRectF(a, b).normalized().toAlignedRect().adjusted(-2, -2, 2, 2);
    surface->DrawOverlay(bounds, [&](QPainter &p) {
        p.setPen(QPen(QColor(255, 0, 0), 1));
        p.drawLine(a.toPoint(), b.toPoint());
    });
    // The read-out measures from the origin: a point at 6,000 with the origin at 5,000 reads at
    // 1,000.
    const double x = point.x() - m_view.OriginX;
    const ProfileReadout::CursorTexts t = ProfileReadout::Cursor(ProfileInput::FromHandoff().samples, x,
                                                                 ProfileSpeed, m_seg);
    Panel(QStringLiteral("Distanza"))->setText(t.distance);
    Panel(QStringLiteral("Altezza"))->setText(t.altitude);
    Panel(QStringLiteral("Pendenza"))->setText(t.grade);
    Panel(QStringLiteral("Tempo"))->setText(t.time);
    Panel(QStringLiteral("Località"))->setText(t.place);
}

void frmAltimetria::markReadout(const QPointF &point)
{
    DrawingSurface *surface = m_frame->Picture1();
    surface->Cls();
    // Both ends are mapped from profile units back to pixels, so the mark follows whatever scales
    // m_view holds.
    const QPointF a = m_view.ToPixel(m_markStart.x(), m_markStart.y()), b = m_view.ToPixel(point.x(), point.y());
    // Widened by 4 pixels, so the 3-pixel round end points are repainted whole.
    const QRect bounds = QRectF(a, b).normalized().toAlignedRect().adjusted(-4, -4, 4, 4);
    surface->DrawOverlay(bounds, [&](QPainter &p) {
        const QColor magenta(255, 0, 255);
        p.setPen(QPen(magenta, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawPoint(a);
        p.setPen(QPen(magenta, 1));
        p.drawLine(a, b);
        p.setPen(QPen(magenta, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawPoint(b);
    });
    const auto *time = static_cast<QLineEdit *>(Control(QStringLiteral("txtTime")));
    const auto *weight = static_cast<QLineEdit *>(Control(QStringLiteral("txtPeso")));
    // The time and weight come as typed in their boxes, and Mark works from those texts.
    const ProfileReadout::MarkTexts m = ProfileReadout::Mark(m_markStart.x(), m_markStart.y(), point.x(), point.y(),
                                                             time->text(), weight->text());
    auto set = [&](const char *name, const QString &text) {
        auto *l = static_cast<QLabel *>(Control(QString::fromLatin1(name)));
        l->setText(text);
        // repaint draws at once, so the values keep up with the mouse while it moves.
        l->repaint();
    };
    set("lblDist", m.dist);
    set("lblDisl", m.disl);
    set("lblPend", m.pend);
    set("lblVel", m.vel);
    set("lblVam", m.vam);
    // When Mark asks to keep the power, the label keeps its former text.
    if (!m.keepPower)
        set("lblPotenza", m.power);
}
