/*
 * Checks the toolbar's pictures by rendering them to images and measuring pixels, so no reference
 * pictures are needed. ToolbarCommands supplies the ids, Picture renders the drawn icon for an id,
 * and VisiblePixels, DifferingShare and Ink turn images into numbers the tests compare with
 * limits. ToolbarIcon, which may take its picture from the icon theme, is tested under a temporary
 * theme that ScopedTheme writes to disk and puts into use. That theme setting is global to the
 * process, so it is restored when the object goes. Each test calls TestApp first, because pixmaps
 * need a running QApplication.
 */
#include "app/commands.h"
#include "app/toolbar_icons.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <vector>

QApplication& TestApp();

namespace {

// Zero entries in the layout are not commands and are left out, so the tests can look up an icon
// for every id returned here.
std::vector<uint16_t> ToolbarCommands()
{
    size_t n = 0;
    const uint16_t* layout = ToolbarLayout(&n);
    std::vector<uint16_t> ids;
    for (size_t i = 0; i < n; ++i)
        if (layout[i])
            ids.push_back(layout[i]);
    return ids;
}

// Always the drawn picture, never the theme's. The conversion to ARGB32 gives all images one
// format, so that comparing two of them compares their pixels and alpha is kept.
QImage Picture(uint16_t id, int size, QIcon::Mode mode = QIcon::Normal)
{
    return DrawnToolbarIcon(id).pixmap(size, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A pixel counts when its alpha is above 64, about a quarter of full, so the faint fringe of
// smoothed edges is left out.
int VisiblePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 64;
    return count;
}

// The share of pixels where two pictures of one size clearly differ.
double DifferingShare(const QImage& a, const QImage& b)
{
    // The loops run over the size of a, so b must be at least as large, and a must not be empty
    // because its area is the divisor at the end.
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q))
                          + qAbs(qAlpha(p) - qAlpha(q));
            // The four channel differences are added before the test: 24 in each channel gives 96
            // and does not count, 25 in each gives 100 and does.
            differing += d > 96;
        }
    return double(differing) / (a.width() * a.height());
}

// How much a picture darkens the window under it: alpha times darkness, summed.
double Ink(const QImage& image)
{
    double ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // An opaque black pixel adds 1, a white or fully transparent one adds 0. Opaque grey
            // 0x60 adds (255 - 96) / 255, about 0.62.
            ink += qAlpha(p) / 255.0 * (255 - qGray(p)) / 255.0;
        }
    return ink;
}

TEST(ToolbarIcons, EveryCommandHasAPictureAtTheSmallAndTheToolbarSize)
{
    TestApp();
    for (uint16_t id : ToolbarCommands()) {
        EXPECT_FALSE(ToolbarIcon(id).isNull()) << id;
        const QIcon drawn = DrawnToolbarIcon(id);
        ASSERT_FALSE(drawn.isNull()) << id;
        for (int size : {16, 32}) {
            EXPECT_TRUE(drawn.availableSizes().contains(QSize(size, size))) << id << " at " << size;
            // QIcon may hand back a smaller pixmap than asked for, as a theme can hold other
            // sizes, so the width is only bounded from above.
            const QPixmap themed = ToolbarIcon(id).pixmap(size);
            EXPECT_FALSE(themed.isNull()) << id << " at " << size;
            EXPECT_LE(themed.width(), size) << id;
            // A disabled button shows the same picture, paler, not a blank.
            const QImage normal = Picture(id, size), disabled = Picture(id, size, QIcon::Disabled);
            EXPECT_NE(normal, disabled) << id << " at " << size;
            // VisiblePixels ignores alpha up to 64, so a disabled picture faded too far loses its
            // pixels here and fails.
            EXPECT_GE(VisiblePixels(disabled), VisiblePixels(normal) / 2) << id << " at " << size;
        }
    }
    // A command without a drawing gives a null icon, which shows that the non-null checks above
    // can fail.
    EXPECT_TRUE(DrawnToolbarIcon(ID_APP_ABOUT).isNull());
}

TEST(ToolbarIcons, TheDrawnPicturesAreDistinctPictograms)
{
    TestApp();
    const std::vector<uint16_t> ids = ToolbarCommands();
    for (int size : {16, 32}) {
        std::vector<QImage> pictures;
        for (uint16_t id : ids) {
            const QImage image = Picture(id, size);
            // The size is asserted, not just expected, because the corner reads below and the
            // later pairwise comparison address pixels by this size.
            ASSERT_EQ(image.size(), QSize(size, size)) << id;
            for (QPoint corner : {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
                EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << id << " at " << size;
            // Neither a speck nor a filled tile.
            const double covered = double(VisiblePixels(image)) / (size * size);
            // At 16 pixels the two limits allow 52 to 204 visible pixels out of 256, at 32 pixels
            // 205 to 819 out of 1024.
            EXPECT_GT(covered, 0.2) << id << " at " << size;
            EXPECT_LT(covered, 0.8) << id << " at " << size;
            pictures.push_back(image);
        }
        // Compares each pair once. At 16 pixels a share above 0.1 means that at least 26 of the
        // 256 pixels clearly differ.
        for (size_t i = 0; i < ids.size(); ++i)
            for (size_t j = i + 1; j < ids.size(); ++j)
                EXPECT_GT(DifferingShare(pictures[i], pictures[j]), 0.1)
                    << ids[i] << " and " << ids[j] << " at " << size;
    }
}

// A theme of one 32-pixel picture under each of `names`, in use while the object lives.
class ScopedTheme {
public:
    // The old search paths and theme name are read in the initializer list, before the body
    // changes them, so that the destructor can put them back.
    ScopedTheme(const QString& name, const QImage& picture, const std::vector<const char*>& names)
        : oldPaths_(QIcon::themeSearchPaths()), oldTheme_(QIcon::themeName())
    {
        const QString theme = dir_.filePath(name);
        // Creates the theme folder and its picture folder together; the index file below can only
        // be opened once the theme folder exists.
        QDir().mkpath(theme + QStringLiteral("/32x32/actions"));
        QFile index(theme + QStringLiteral("/index.theme"));
        made_ = dir_.isValid() && index.open(QIODevice::WriteOnly);
        index.write("[Icon Theme]\nName=" + name.toLatin1()
                    + "\nDirectories=32x32/actions\n\n"
                      "[32x32/actions]\nSize=32\nType=Fixed\n");
        index.close();
        // The save stands before made_ in the condition, so every picture is still attempted after
        // a failure, while a single failure keeps made_ false to the end.
        for (const char* icon : names)
            made_ = picture.save(theme + "/32x32/actions/" + icon + ".png") && made_;
        // The search list is replaced, not extended, so themes installed on the machine are not
        // found through it and cannot change the result.
        QIcon::setThemeSearchPaths({dir_.path()});
        QIcon::setThemeName(name);
    }
    // The settings are restored in the body, before the members are destroyed. Only then does dir_
    // delete the folder, when the theme is no longer in use.
    ~ScopedTheme()
    {
        QIcon::setThemeName(oldTheme_);
        QIcon::setThemeSearchPaths(oldPaths_);
    }
    // False when the folder, the index or any picture could not be written. Tests assert it first,
    // since without the files the theme would supply nothing and the icon checks would mean
    // little.
    bool Made() const { return made_; }

private:
    QTemporaryDir dir_;
    QStringList oldPaths_;
    QString oldTheme_;
    bool made_ = false;
};

// A theme with an icon under every standard name near the toolbar's commands.
TEST(ToolbarIcons, TheThemeSuppliesOnlyTheCommandsItsNamesMean)
{
    TestApp();
    QImage magenta(32, 32, QImage::Format_ARGB32);
    // A full magenta that serves as a marker: finding it in a toolbar picture shows that the
    // picture came from the theme.
    magenta.fill(QColor(255, 0, 255));
    ScopedTheme theme(QStringLiteral("probe"), magenta,
                      {"document-save", "document-open", "preferences-system", "edit-clear", "edit-delete", "edit-find",
                       "edit-copy", "edit-undo", "accessories-text-editor", "document-properties",
                       "document-print-preview", "view-refresh", "system-lock-screen", "media-record", "drive-harddisk",
                       "dialog-ok", "process-working", "go-down", "go-up"});
    ASSERT_TRUE(theme.Made());
    for (uint16_t id : ToolbarCommands()) {
        // Only these three commands may follow the theme. The others must keep their drawn picture
        // although the theme offers names close to them, such as edit-find or go-down.
        const bool themed = id == ID_FILE_SAVE || id == ID_FILE_LOAD || id == ID_OPTIONS_OPERATION;
        const QImage shown = ToolbarIcon(id).pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32);
        // The equality is checked in both directions: a themed command must show magenta at its
        // centre, and any other must not.
        EXPECT_EQ(shown.pixel(16, 16) == qRgb(255, 0, 255), themed) << id;
    }
}

// A grey theme picture (the gear of many themes) looks different when its button is
// disabled, as the drawn ones do.
TEST(ToolbarIcons, EveryDisabledButtonLooksDisabledEvenWithAGreyThemePicture)
{
    TestApp();
    QImage gear(32, 32, QImage::Format_ARGB32);
    gear.fill(Qt::transparent);
    // An opaque 20 by 20 square in a transparent frame: 400 pixels of about 0.62 ink each, roughly
    // 249 in all, so its disabled form has to stay below about 125.
    for (int y = 6; y < 26; ++y)
        for (int x = 6; x < 26; ++x)
            gear.setPixel(x, y, qRgb(0x60, 0x60, 0x60));
    // Just the three themed names are given, so the loop measures theme pictures and drawn ones by
    // the same rule.
    ScopedTheme theme(QStringLiteral("grey"), gear, {"document-save", "document-open", "preferences-system"});
    ASSERT_TRUE(theme.Made());
    for (uint16_t id : ToolbarCommands()) {
        const QIcon icon = ToolbarIcon(id);
        const QImage normal = icon.pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage disabled = icon.pixmap(32, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(normal.size(), disabled.size()) << id;
        // Grey has no colour to lose, so turning the picture to grey would change nothing here;
        // the disabled form has to be paler or more transparent to halve the ink.
        EXPECT_LT(Ink(disabled), Ink(normal) / 2) << id;
    }
}

} // namespace
