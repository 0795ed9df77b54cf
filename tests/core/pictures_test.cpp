#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPixmap>

// Every picture the program ships loads with the Qt plugins the setup script
// installs. A missing image format or icon engine shows nothing wrong but a
// toolbar of text buttons, so it is looked for here.

TEST(ShippedPictures, ToolbarAndMenuIconsDraw)
{
    QStringList icons;
    QDirIterator it(QStringLiteral(":/vettaro/toolbar"), {QStringLiteral("*.svg")}, QDir::Files);
    while (it.hasNext())
        icons << it.next();
    ASSERT_FALSE(icons.isEmpty());
    for (const QString &path : icons) {
        const QPixmap drawn = QIcon(path).pixmap(24, 24);
        EXPECT_FALSE(drawn.isNull()) << path.toStdString() << " draws nothing: no SVG icon engine?";
        const QImage read = QImageReader(path).read();
        EXPECT_FALSE(read.isNull()) << path.toStdString() << " does not read: no SVG image format?";
    }
}

TEST(ShippedPictures, SampleIconsOfTheProgramFolderRead)
{
    const QDir folder(QDir(TestSupport::BinDir()).filePath(QStringLiteral("Icons")));
    const QStringList icons = folder.entryList({QStringLiteral("*.ico")}, QDir::Files);
    ASSERT_FALSE(icons.isEmpty()) << folder.path().toStdString();
    for (const QString &name : icons) {
        QImageReader reader(folder.filePath(name));
        const QImage image = reader.read();
        EXPECT_FALSE(image.isNull()) << name.toStdString() << ": " << reader.errorString().toStdString();
    }
}

// The picture formats the program reads (the icons) and writes (the profile's
// pictures, the converter's PNG).
TEST(ShippedPictures, EveryPictureFormatUsedHasItsPlugin)
{
    const QList<QByteArray> read = QImageReader::supportedImageFormats();
    for (const char *format : {"svg", "ico", "bmp"})
        EXPECT_TRUE(read.contains(format)) << "read " << format;
    const QList<QByteArray> written = QImageWriter::supportedImageFormats();
    for (const char *format : {"bmp", "jpeg", "png"})
        EXPECT_TRUE(written.contains(format)) << "write " << format;
}
