// The live plate scanner in an offscreen window, fed by a video generated at test time (and by
// folders of its frames): the lock on the plate of the video, the shutter with the saved photos
// and the plate check, the archive search against a local server, the plate handed back to the
// tax lookup and the vehicle editor, the shape button, the empty state without a source with the
// choice of a folder, and the position label. Every delay of the screen is 0.

#include "ScannerTestSupport.h"
#include "ScreenTestSupport.h"
#include "TestSupport.h"

#include "ScanVideo.h"
#include "core/AppConfig.h"
#include "core/UserSettings.h"
#include "scanner/FrameSource.h"
#include "scanner/PlateScanPipeline.h"
#include "scanner/ScanTarget.h"
#include "ui/scanner/PlateRecognizerViewController.h"
#include "ui/scanner/PlateSelectorViewController.h"
#include "ui/scanner/ScannerScreenOptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <cstdint>
#include <functional>
#include <memory>

using namespace screentest;
using namespace std::chrono_literals;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

const QString kHome = QStringLiteral("qrc:/qml/ui/scanner/StolenVehicleHome.qml");
const QString kScanner = QStringLiteral("qrc:/qml/ui/scanner/PlateRecognizerViewController.qml");
const QString kTaxNew = QStringLiteral("qrc:/qml/ui/tax/BolloNewViewController.qml");
const QString kVehicleEditor = QStringLiteral("qrc:/qml/ui/costs/EditMaintenanceVehicle.qml");
const QString kArchivePath = QStringLiteral("/servpub/ver2/scar/ricerca_targa.asp");

struct WindowSize {
    int width;
    int height;
    const char *suffix;
};
const WindowSize kPhone{390, 780, ""};
const WindowSize kWide{1000, 850, "-largo"};

// One generated video for the whole suite: a car drives into the target and stays there.
struct Footage {
    QTemporaryDir dir;
    QString video;
    QString plate;
    QString readableFolder; // the frames where the plate is readable, as PNG files
    QString emptyFolder;    // street pictures without any plate
    QString otherPlate;     // another car, in another video
    QString otherReadableFolder;
    QString squareVideo;    // a car with a two-row plate, made for the square target
    QString squarePlate;
    int squareFirstReadable = 0; // its first frame with the plate readable
};

Footage *g_footage = nullptr;

// The number of screens on the window's stack.
int depth(QObject *window)
{
    QObject *view = stack(window);
    return view ? view->property("depth").toInt() : -1;
}

// The visible button of the window whose text is `text`.
QQuickItem *buttonWithText(QObject *window, const QString &text)
{
    QQuickItem *root = quickWindow(window)->contentItem();
    while (root->parentItem())
        root = root->parentItem(); // the popups' overlay is beside the content
    QQuickItem *found = nullptr;
    const std::function<void(QQuickItem *)> search = [&](QQuickItem *item) {
        if (found || !item->isVisible())
            return;
        if (item->inherits("QQuickAbstractButton") && item->property("text").toString() == text) {
            found = item;
            return;
        }
        for (QQuickItem *child : item->childItems())
            search(child);
    };
    waitUntil([&] {
        search(root);
        return found != nullptr;
    }, 2s);
    return found;
}

// Pictures of the window's state at the phone size and at a wide window's size.
void grabBoth(QObject *window, const QString &name)
{
    waitForImages(window);
    grab(window, name);
    window->setProperty("width", kWide.width);
    window->setProperty("height", kWide.height);
    waitForImages(window);
    grab(window, name + QString::fromLatin1(kWide.suffix));
    window->setProperty("width", kPhone.width);
    window->setProperty("height", kPhone.height);
    QCoreApplication::processEvents();
}

// The picture on the plate check's search button.
QString searchIcon(QObject *window)
{
    QQuickItem *button = findItem(window, QStringLiteral("selectorSearch"));
    if (!button)
        return {};
    for (QQuickItem *item : button->findChildren<QQuickItem *>())
        if (item->inherits("QQuickImage"))
            return QFileInfo(item->property("source").toUrl().path()).fileName();
    return {};
}

bool isVisible(QQuickItem *item)
{
    return item && item->isVisible() && item->opacity() > 0;
}

QString text(QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

} // namespace

class ScannerLiveTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        g_footage = new Footage;
        g_footage->video = g_footage->dir.filePath(QStringLiteral("auto.avi"));
        g_footage->readableFolder = g_footage->dir.filePath(QStringLiteral("leggibili"));
        g_footage->emptyFolder = g_footage->dir.filePath(QStringLiteral("strada"));
        g_footage->plate = makeFootage(3, g_footage->video, g_footage->readableFolder, g_footage->emptyFolder);
        // A second car, for a change of source.
        g_footage->otherReadableFolder = g_footage->dir.filePath(QStringLiteral("altra"));
        g_footage->otherPlate = makeFootage(11, g_footage->dir.filePath(QStringLiteral("altra.avi")),
                                            g_footage->otherReadableFolder, QString());
        g_footage->squareVideo = g_footage->dir.filePath(QStringLiteral("quadrata.avi"));
        g_footage->squarePlate = makeFootage(5, g_footage->squareVideo, g_footage->dir.filePath(QStringLiteral("quadrata")),
                                             QString(), ScanTarget::Square, &g_footage->squareFirstReadable);
        ASSERT_FALSE(g_footage->plate.isEmpty());
        ASSERT_FALSE(g_footage->otherPlate.isEmpty());
        ASSERT_FALSE(g_footage->squarePlate.isEmpty());
        ASSERT_NE(g_footage->plate, g_footage->otherPlate);
    }

    // Writes a video of one car with the given seed, and its frames as pictures: those where the
    // plate is readable into `readableFolder`, a few of the street before the car comes in into
    // `emptyFolder` (when given), for the target of `shape`. The car's plate, empty on failure;
    // the first readable frame into `firstReadable` when given.
    static QString makeFootage(std::uint32_t seed, const QString &video, const QString &readableFolder,
                               const QString &emptyFolder, int shape = ScanTarget::Rectangular, int *firstReadable = nullptr)
    {
        scanvideo::Options options;
        options.frames = 80;
        options.plates = 1;
        options.width = 640;
        options.height = 480;
        options.fps = 25;
        options.seed = seed;
        options.shape = shape;
        const scanvideo::Result made = scanvideo::generate(options, video);
        EXPECT_TRUE(made.error.isEmpty()) << made.error.toStdString();
        if (!made.error.isEmpty() || made.plates.size() != 1)
            return {};

        std::unique_ptr<FrameSource> source = FrameSource::createForPath(video);
        source->setFrameRate(0);
        QList<QImage> frames;
        QObject::connect(source.get(), &FrameSource::frameReady, source.get(),
                         [&](const QImage &frame, int) { frames.append(frame); }, Qt::DirectConnection);
        source->start();
        for (int i = 0; i < options.frames; ++i) {
            const qsizetype before = frames.size();
            if (i > 0)
                source->nextFrameWanted();
            if (!waitUntil([&] { return frames.size() > before; }, 5s))
                break;
        }
        source->stop();
        EXPECT_EQ(frames.size(), qsizetype(made.truth.size()));
        if (frames.size() != qsizetype(made.truth.size()))
            return {};
        QDir().mkpath(readableFolder);
        if (!emptyFolder.isEmpty())
            QDir().mkpath(emptyFolder);
        int readable = 0;
        int empty = 0;
        for (const scanvideo::FrameTruth &t : made.truth) {
            const QImage &frame = frames.at(t.frame);
            if (t.readable && readable == 0 && firstReadable)
                *firstReadable = t.frame;
            if (t.readable && frame.save(QDir(readableFolder).filePath(QStringLiteral("f%1.png").arg(t.frame, 3, 10, QChar('0')))))
                ++readable;
            if (!emptyFolder.isEmpty() && t.plate.empty() && empty < 4)
                frame.save(QDir(emptyFolder).filePath(QStringLiteral("f%1.png").arg(empty++)));
        }
        EXPECT_GE(readable, 10) << "the video shows the plate readable in too few frames";
        EXPECT_TRUE(emptyFolder.isEmpty() || empty > 0) << "the video has no frame without a plate";
        return QString::fromStdString(made.plates.front());
    }

    static void TearDownTestSuite()
    {
        m_data.reset();
        releaseEngine();
        delete g_footage;
        g_footage = nullptr;
    }

protected:
    void SetUp() override
    {
        ScannerScreenOptions &o = ScannerScreenOptions::current();
        o = ScannerScreenOptions();
        o.framesPath = g_footage->video;
        o.useCamera = false;
        o.usePositionSource = false;
        o.fileFrameRate = 0;
        o.shutterEnableDelay = 0;
        o.plateLabelDelay = 0;
        o.lockedLabelDelay = 0;
        o.shapeShutterDelay = 0;
        o.shutterStopDelay = 0;
        o.photoSaveDelay = 0;
        o.lockAnimationDuration = 0;
    }

    void TearDown() override
    {
        ScannerScreenOptions::current() = ScannerScreenOptions();
        AppConfig::load(QString());
        m_data.reset();
    }

    // The scanner's view model on top of the window's stack.
    static PlateRecognizerViewController *scanner(QObject *window)
    {
        QQuickItem *screen = currentScreen(window);
        return screen ? screen->findChild<PlateRecognizerViewController *>() : nullptr;
    }

    // Waits until the scanner shows "LOCKED" with a plate in its label; the plate.
    // Waits for the lock, then, when `expected` is given, until the plate label shows it: a car
    // read while it still moves may lock on a wrong text that the vote corrects a few frames later.
    static QString waitForLock(QObject *window, const QString &expected = QString())
    {
        QQuickItem *locked = findItem(window, QStringLiteral("scannerLockedLabel"));
        QQuickItem *plate = findItem(window, QStringLiteral("scannerPlateLabel"));
        EXPECT_TRUE(waitUntil([&] { return isVisible(locked) && !text(plate).isEmpty(); }, 30s))
            << "no lock; plate label " << text(plate).toStdString();
        const QString firstRead = text(plate);
        if (!expected.isEmpty()) {
            EXPECT_TRUE(waitUntil([&] { return text(plate) == expected; }, 20s))
                << "locked on " << firstRead.toStdString() << ", shows " << text(plate).toStdString();
        }
        return text(plate);
    }

    // Clicks the shutter and waits for the plate check screen; its view model.
    static PlateSelectorViewController *takePhoto(QObject *window, int depthAfter)
    {
        QQuickItem *shutter = findItem(window, QStringLiteral("scannerShutter"));
        EXPECT_TRUE(waitUntil([&] { return shutter && shutter->isEnabled(); }));
        click(shutter);
        if (!waitForDepth(window, depthAfter))
            return nullptr;
        QQuickItem *screen = currentScreen(window);
        return screen ? screen->findChild<PlateSelectorViewController *>() : nullptr;
    }

    static QStringList photoFiles()
    {
        return QDir(QDir(m_data->path()).filePath(QStringLiteral("photos")))
            .entryList(QDir::Files, QDir::Name);
    }

    // A fresh documents folder (the previous one is released first: it resets the override).
    static void SetUpData()
    {
        m_data.reset();
        m_data = std::make_unique<TestDataDir>();
    }

    static inline std::unique_ptr<TestDataDir> m_data;
};

// From the stolen-vehicle home, at both window sizes: the video locks on its plate (corners,
// "LOCKED", the thumbnail, the hint gone), the shutter saves the plate crop and the whole frame
// under <documents>/photos named with the plate and stores the shape, the check screen shows
// the plate, and its search asks the local archive for that plate and opens the result.
TEST_F(ScannerLiveTest, VideoLocksOnItsPlateAndTheShutterLeadsToTheArchiveSearch)
{
    for (const WindowSize &size : {kPhone, kWide}) {
        SCOPED_TRACE(size.width);
        SetUpData();
        LocalHttpServer archive;
        QList<QString> queried;
        archive.server().route(kArchivePath, [&](const QHttpServerRequest &request) {
            queried.append(QUrlQuery(request.url()).queryItemValue(QStringLiteral("NumeroTarga"), QUrl::FullyDecoded));
            return QHttpServerResponse("text/html", readFixtureFile(QStringLiteral(MOTORINA_SCANNER_FIXTURES_DIR),
                                                                    QStringLiteral("stolen.html")));
        });
        loadTestConfig(QDir(m_data->path()).filePath(QStringLiteral("motorina.ini")),
                       {"stolen/base_url=" + archive.baseUrl().toString()});

        auto window = showInWindow(kHome, QString(), QStringLiteral("{}"), size.width, size.height);
        ASSERT_TRUE(window);
        click(findItem(window.get(), QStringLiteral("homeScanner")));
        ASSERT_TRUE(waitForDepth(window.get(), 2));
        PlateRecognizerViewController *vm = scanner(window.get());
        ASSERT_TRUE(vm);
        EXPECT_EQ(vm->title(), QStringLiteral("Scanner Targhe"));
        EXPECT_FALSE(vm->isExternalCall());
        EXPECT_TRUE(vm->hasSource());
        EXPECT_FALSE(isVisible(findItem(window.get(), QStringLiteral("scannerTorch")))) << "a video has no torch";
        EXPECT_FALSE(isVisible(findItem(window.get(), QStringLiteral("scannerEmptyState"))));
        QSignalSpy sounds(vm, &PlateRecognizerViewController::playSound);
        QSignalSpy lockAnimations(vm, &PlateRecognizerViewController::lockAnimationRequested);
        QSignalSpy readings(vm->pipeline(), &PlateScanPipeline::frameHandled);
        LogCounter targetLocked("Target Locked");

        const QString plate = waitForLock(window.get(), g_footage->plate);
        EXPECT_EQ(plate, g_footage->plate);
        // Further readings of the same car update the display without a new lock.
        const auto validReadings = [&] {
            int n = 0;
            for (const QList<QVariant> &args : readings)
                n += args.at(0).toBool() ? 1 : 0;
            return n;
        };
        const int atLock = validReadings();
        EXPECT_TRUE(waitUntil([&] { return validReadings() >= atLock + 3; }, 20s)) << atLock;
        EXPECT_EQ(lockAnimations.count(), 1);
        EXPECT_EQ(targetLocked.count(), 1);
        EXPECT_TRUE(isVisible(findItem(window.get(), QStringLiteral("scannerLockLeft"))));
        EXPECT_TRUE(isVisible(findItem(window.get(), QStringLiteral("scannerLockRight"))));
        EXPECT_TRUE(isVisible(findItem(window.get(), QStringLiteral("scannerThumbnail"))));
        EXPECT_FALSE(isVisible(findItem(window.get(), QStringLiteral("scannerHint"))));
        EXPECT_EQ(text(findItem(window.get(), QStringLiteral("scannerLockedLabel"))), QStringLiteral("LOCKED"));
        // The thumbnail is the green picture of the crop: no red or blue left.
        const QImage thumbnail = vm->thumbnail();
        ASSERT_FALSE(thumbnail.isNull());
        const QRgb middle = thumbnail.pixel(thumbnail.width() / 2, thumbnail.height() / 2);
        EXPECT_EQ(qRed(middle), 0);
        EXPECT_EQ(qBlue(middle), 0);
        // The picture shows the video.
        EXPECT_FALSE(vm->frame().isNull());
        waitForImages(window.get());
        grab(window.get(), QStringLiteral("scanner-bloccato%1").arg(size.suffix));

        PlateSelectorViewController *selector = takePhoto(window.get(), 3);
        ASSERT_TRUE(selector);
        EXPECT_EQ(selector->getCurrentTarga(), plate);
        EXPECT_EQ(searchIcon(window.get()), QStringLiteral("magnifier.png"));
        bool clicked = false;
        for (const QList<QVariant> &args : sounds)
            clicked = clicked || args.at(0).toString() == QStringLiteral("Click");
        EXPECT_TRUE(clicked);
        // Two pictures named with the plate, the plate crop and the whole frame.
        const QStringList files = photoFiles();
        ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
        const QString cropName = files.filter(QRegularExpression(QStringLiteral("^photoOK-[A-Z]{12}-%1\\.png$").arg(plate))).value(0);
        const QString frameName = files.filter(QRegularExpression(QStringLiteral("^photoOK-[A-Z]{12}_full-%1\\.png$").arg(plate))).value(0);
        ASSERT_FALSE(cropName.isEmpty()) << files.join(' ').toStdString();
        ASSERT_FALSE(frameName.isEmpty()) << files.join(' ').toStdString();
        const QImage crop(QDir(m_data->path()).filePath(QStringLiteral("photos/") + cropName));
        const QImage frame(QDir(m_data->path()).filePath(QStringLiteral("photos/") + frameName));
        EXPECT_EQ(crop.size(), QSize(268, 75));
        EXPECT_EQ(frame.size(), vm->frame().size()) << "the whole frame";
        EXPECT_EQ(frame.size(), QSize(640, 480));
        EXPECT_EQ(UserSettings::intValue(QStringLiteral("targaType"), 0), 1);
        waitForImages(window.get());
        grab(window.get(), QStringLiteral("scanner-verifica%1").arg(size.suffix));

        click(findItem(window.get(), QStringLiteral("selectorSearch")));
        ASSERT_TRUE(waitForDepth(window.get(), 4));
        ASSERT_TRUE(waitUntil([&] { return !queried.isEmpty(); }));
        EXPECT_EQ(queried, QList<QString>{plate});
        waitForImages(window.get());
        grab(window.get(), QStringLiteral("scanner-risultato%1").arg(size.suffix));

        // Back to the scanner: the video plays again and locks again.
        pressKey(window.get(), Qt::Key_Escape);
        ASSERT_TRUE(waitForDepth(window.get(), 3));
        pressKey(window.get(), Qt::Key_Escape);
        ASSERT_TRUE(waitForDepth(window.get(), 2));
        EXPECT_EQ(waitForLock(window.get(), plate), plate);
        pressKey(window.get(), Qt::Key_Escape);
        ASSERT_TRUE(waitForDepth(window.get(), 1));
    }
}

// Opened from the tax lookup and from a new vehicle of the cost log: titled "Scan", the check
// screen's search hands the plate to the opener, which shows it in its field, and no archive
// search starts.
TEST_F(ScannerLiveTest, OpenersGetThePlateBack)
{
    struct Opener {
        QString page;
        QString button;
        QString field;
    };
    const Opener openers[] = {
        {kTaxNew, QStringLiteral("bolloScan"), QStringLiteral("plateText")},
        {kVehicleEditor, QStringLiteral("vehicleScan"), QStringLiteral("plateField")},
    };
    for (const Opener &opener : openers) {
        SCOPED_TRACE(opener.page.toStdString());
        SetUpData();
        LocalHttpServer archive;
        int queries = 0;
        archive.server().route(kArchivePath, [&](const QHttpServerRequest &) {
            ++queries;
            return QHttpServerResponse("text/html", QByteArray());
        });
        loadTestConfig(QDir(m_data->path()).filePath(QStringLiteral("motorina.ini")),
                       {"stolen/base_url=" + archive.baseUrl().toString()});

        auto window = showInWindow(opener.page, QString(), QStringLiteral("{}"), kPhone.width, kPhone.height);
        ASSERT_TRUE(window);
        QQuickItem *scan = findItem(window.get(), opener.button);
        ASSERT_TRUE(isVisible(scan));
        grabBoth(window.get(), QStringLiteral("scanner-apertura-%1").arg(opener.button));
        click(scan);
        ASSERT_TRUE(waitForDepth(window.get(), 2));
        PlateRecognizerViewController *vm = scanner(window.get());
        ASSERT_TRUE(vm);
        EXPECT_EQ(vm->title(), QStringLiteral("Scan"));
        EXPECT_TRUE(vm->isExternalCall());
        EXPECT_NE(vm->caller(), nullptr);
        const QString plate = waitForLock(window.get(), g_footage->plate);
        EXPECT_EQ(plate, g_footage->plate);
        waitForImages(window.get());
        grabBoth(window.get(), QStringLiteral("scanner-da-%1").arg(opener.button));

        // The shutter by the keyboard this time.
        pressKey(window.get(), Qt::Key_Space);
        ASSERT_TRUE(waitForDepth(window.get(), 3));
        QQuickItem *search = findItem(window.get(), QStringLiteral("selectorSearch"));
        ASSERT_TRUE(search);
        EXPECT_EQ(searchIcon(window.get()), QStringLiteral("magnifier_nofurti.png")) << "the look of a plate handed back";
        click(search);
        ASSERT_TRUE(waitForDepth(window.get(), 1));
        QQuickItem *field = findItem(window.get(), opener.field);
        ASSERT_TRUE(field);
        EXPECT_EQ(text(field), plate);
        EXPECT_EQ(queries, 0);
        grabBoth(window.get(), QStringLiteral("scanner-ritorno-%1").arg(opener.button));
    }
}

// The shape button (and S): the lock is given up at once, the target turns square, the shutter
// is off until its delay passed; back to the long shape the same plate locks again. The shape is
// stored only with a photo, and the next scanner starts with it.
TEST_F(ScannerLiveTest, ShapeButtonDropsTheLockAndTheShapeIsKeptWithAPhoto)
{
    SetUpData();
    // The folder at a steady pace loops, so there are frames for every lock.
    ScannerScreenOptions::current().framesPath = g_footage->readableFolder;
    ScannerScreenOptions::current().fileFrameRate = 30;
    auto window = showInWindow(kHome, kScanner, QStringLiteral("{}"), kPhone.width, kPhone.height);
    ASSERT_TRUE(window);
    PlateRecognizerViewController *vm = scanner(window.get());
    ASSERT_TRUE(vm);
    EXPECT_EQ(vm->shape(), 1);
    const QString plate = waitForLock(window.get(), g_footage->plate);
    EXPECT_EQ(plate, g_footage->plate);

    QQuickItem *shutter = findItem(window.get(), QStringLiteral("scannerShutter"));
    QQuickItem *overlay = findItem(window.get(), QStringLiteral("scannerOverlay"));
    ASSERT_TRUE(shutter && overlay);
    EXPECT_TRUE(overlay->property("source").toString().endsWith(QStringLiteral("radarNetRect.png")));
    // The shutter's pause after a shape change, long here so that it is seen.
    ScannerScreenOptions::current().shapeShutterDelay = 60000;
    click(findItem(window.get(), QStringLiteral("scannerShape")));
    EXPECT_EQ(vm->shape(), 2);
    QCoreApplication::processEvents();
    EXPECT_FALSE(shutter->isEnabled());
    pressKey(window.get(), Qt::Key_Space);
    EXPECT_EQ(depth(window.get()), 2) << "the shutter does nothing while it is off";
    EXPECT_FALSE(isVisible(findItem(window.get(), QStringLiteral("scannerLockedLabel"))));
    EXPECT_FALSE(isVisible(findItem(window.get(), QStringLiteral("scannerLockLeft"))));
    EXPECT_TRUE(isVisible(findItem(window.get(), QStringLiteral("scannerHint"))));
    EXPECT_EQ(text(findItem(window.get(), QStringLiteral("scannerPlateLabel"))), QString());
    EXPECT_TRUE(overlay->property("source").toString().endsWith(QStringLiteral("radarNetSquare.png")));
    waitForImages(window.get());
    grabBoth(window.get(), QStringLiteral("scanner-quadrata"));
    EXPECT_FALSE(QFileInfo::exists(UserSettings::path()) &&
                 QSettings(UserSettings::path(), QSettings::IniFormat).contains(QStringLiteral("targaType")))
        << "the shape is stored only with a photo";

    // Back to the long shape with no pause: the earlier pause ends with it.
    ScannerScreenOptions::current().shapeShutterDelay = 0;
    pressKey(window.get(), Qt::Key_S);
    EXPECT_EQ(vm->shape(), 1);
    EXPECT_TRUE(waitUntil([&] { return shutter->isEnabled(); }));
    EXPECT_EQ(waitForLock(window.get(), plate), plate);

    // A photo in the square shape stores it; the next scanner opens square.
    pressKey(window.get(), Qt::Key_S);
    ASSERT_EQ(vm->shape(), 2);
    ASSERT_TRUE(waitUntil([&] { return shutter->isEnabled(); }));
    ASSERT_TRUE(takePhoto(window.get(), 3));
    EXPECT_EQ(UserSettings::intValue(QStringLiteral("targaType"), 0), 2);
    // The lock given up by the shape change is not saved as a plate without a name.
    const QStringList files = photoFiles();
    ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
    for (const QString &file : files)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^photo(OK-[A-Z]{12}(_full)?-%1|NO-[A-Z]{12}(_full)?-\\(NO PLATE\\))\\.png$")
                                           .arg(plate))
                        .match(file)
                        .hasMatch())
            << file.toStdString();
    window.reset();
    auto again = showInWindow(kHome, kScanner, QStringLiteral("{}"), kPhone.width, kPhone.height);
    ASSERT_TRUE(scanner(again.get()));
    EXPECT_EQ(scanner(again.get())->shape(), 2);
    EXPECT_TRUE(findItem(again.get(), QStringLiteral("scannerOverlay"))->property("source").toString().endsWith(
        QStringLiteral("radarNetSquare.png")));
}

// A video of a car with a two-row plate: the scanner opens in the long shape, the shape button
// turns it square before the car arrives, and the square target locks and shows that plate
// ("LOCKED", the corners); the shutter saves the square crop and the whole frame named with the plate and
// stores the shape, and the check screen shows the plate in the two-row editor.
TEST_F(ScannerLiveTest, SquareShapeLocksOnATwoRowPlate)
{
    SetUpData();
    ScannerScreenOptions::current().framesPath = g_footage->squareVideo;
    auto window = showInWindow(kHome, kScanner, QStringLiteral("{}"), kPhone.width, kPhone.height);
    ASSERT_TRUE(window);
    PlateRecognizerViewController *vm = scanner(window.get());
    ASSERT_TRUE(vm);
    ASSERT_EQ(vm->shape(), 1);
    QQuickItem *shape = findItem(window.get(), QStringLiteral("scannerShape"));
    ASSERT_TRUE(waitForDepth(window.get(), 2)); // the screen in place
    ASSERT_TRUE(waitUntil([&] { return shape && shape->isEnabled(); }));
    const qint64 beforeClick = vm->pipeline()->stats().handled;
    click(shape);
    ASSERT_EQ(vm->shape(), 2);
    ASSERT_LT(beforeClick, g_footage->squareFirstReadable) << "the car reached the target before the shape changed";
    EXPECT_TRUE(findItem(window.get(), QStringLiteral("scannerOverlay"))->property("source").toString().endsWith(
        QStringLiteral("radarNetSquare.png")));

    // The lock may come on a text read while the car still moves; the display follows the vote
    // to the plate while the car stands on the target.
    const QString firstRead = waitForLock(window.get());
    const QString plate = g_footage->squarePlate;
    EXPECT_TRUE(waitUntil([&] { return text(findItem(window.get(), QStringLiteral("scannerPlateLabel"))) == plate; }, 20s))
        << "locked on " << firstRead.toStdString() << ", shows " << vm->plateText().toStdString();
    EXPECT_EQ(vm->pipeline()->shape(), 2);
    EXPECT_EQ(text(findItem(window.get(), QStringLiteral("scannerLockedLabel"))), QStringLiteral("LOCKED"));
    EXPECT_TRUE(isVisible(findItem(window.get(), QStringLiteral("scannerLockLeft"))));
    EXPECT_TRUE(isVisible(findItem(window.get(), QStringLiteral("scannerLockRight"))));
    EXPECT_TRUE(isVisible(findItem(window.get(), QStringLiteral("scannerThumbnail"))));
    grabBoth(window.get(), QStringLiteral("scanner-quadrata-bloccato"));

    PlateSelectorViewController *selector = takePhoto(window.get(), 3);
    ASSERT_TRUE(selector);
    EXPECT_EQ(selector->getCurrentTarga(), plate);
    EXPECT_EQ(selector->editor()->shape(), 2);
    QQuickItem *editor = findItem(window.get(), QStringLiteral("plateEditor"));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->property("source").toString().endsWith(QStringLiteral("ModifyTargaSquareLayout.qml")));
    // At both window sizes the five characters of the lower row stay inside the plate drawn around them.
    for (const WindowSize &size : {kPhone, kWide}) {
        SCOPED_TRACE(size.width);
        window->setProperty("width", size.width);
        window->setProperty("height", size.height);
        QCoreApplication::processEvents();
        QQuickItem *first = findItem(window.get(), QStringLiteral("plateChar3"));
        QQuickItem *last = findItem(window.get(), QStringLiteral("plateChar7"));
        ASSERT_TRUE(first && last);
        QQuickItem *plateBox = last->parentItem()->parentItem()->parentItem(); // the row, the rows, the plate
        const QRectF inside = plateBox->mapRectToScene(QRectF(0, 0, plateBox->width(), plateBox->height()));
        EXPECT_GE(first->mapToScene(QPointF(0, 0)).x(), inside.left());
        EXPECT_LE(last->mapToScene(QPointF(last->width(), 0)).x(), inside.right());
        EXPECT_GT(last->width(), 30);
    }
    window->setProperty("width", kPhone.width);
    window->setProperty("height", kPhone.height);
    EXPECT_EQ(UserSettings::intValue(QStringLiteral("targaType"), 0), 2);
    const QStringList files = photoFiles();
    ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
    const QString cropName = files.filter(QRegularExpression(QStringLiteral("^photoOK-[A-Z]{12}-%1\\.png$").arg(plate))).value(0);
    const QString frameName = files.filter(QRegularExpression(QStringLiteral("^photoOK-[A-Z]{12}_full-%1\\.png$").arg(plate))).value(0);
    ASSERT_FALSE(cropName.isEmpty()) << files.join(' ').toStdString();
    ASSERT_FALSE(frameName.isEmpty()) << files.join(' ').toStdString();
    EXPECT_EQ(QImage(QDir(m_data->path()).filePath(QStringLiteral("photos/") + cropName)).size(), QSize(214, 147));
    EXPECT_EQ(QImage(QDir(m_data->path()).filePath(QStringLiteral("photos/") + frameName)).size(), QSize(640, 480));
    grabBoth(window.get(), QStringLiteral("scanner-quadrata-verifica"));
}

// Frames without any plate: no lock, and the shutter keeps the last frame and its crop as
// "(NO PLATE)" pictures; the check screen has an empty plate.
TEST_F(ScannerLiveTest, WithoutAPlateTheShutterKeepsTheLastFrame)
{
    SetUpData();
    ScannerScreenOptions::current().framesPath = g_footage->emptyFolder;
    auto window = showInWindow(kHome, kScanner, QStringLiteral("{}"), kPhone.width, kPhone.height);
    ASSERT_TRUE(window);
    PlateRecognizerViewController *vm = scanner(window.get());
    ASSERT_TRUE(vm);
    // Every picture of the folder went through the queue.
    const int pictures = int(QDir(g_footage->emptyFolder).entryList(QDir::Files).size());
    ASSERT_TRUE(waitUntil([&] { return vm->pipeline() && vm->pipeline()->stats().handled >= pictures; }, 20s));
    EXPECT_FALSE(isVisible(findItem(window.get(), QStringLiteral("scannerLockedLabel"))));
    EXPECT_TRUE(isVisible(findItem(window.get(), QStringLiteral("scannerHint"))));
    EXPECT_EQ(text(findItem(window.get(), QStringLiteral("scannerHint"))),
              QStringLiteral("Inquadra una targa nello scanner"));
    waitForImages(window.get());
    grabBoth(window.get(), QStringLiteral("scanner-senza-targa"));

    PlateSelectorViewController *selector = takePhoto(window.get(), 3);
    ASSERT_TRUE(selector);
    EXPECT_EQ(selector->getCurrentTarga(), QString());
    const QStringList files = photoFiles();
    ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
    EXPECT_EQ(files.filter(QRegularExpression(QStringLiteral("^photoNO-[A-Z]{12}-\\(NO PLATE\\)\\.png$"))).size(), 1);
    EXPECT_EQ(files.filter(QRegularExpression(QStringLiteral("^photoNO-[A-Z]{12}_full-\\(NO PLATE\\)\\.png$"))).size(), 1);
}

// No camera and no --frames: the empty state with the button, no target and the shutter off; a
// --frames path that does not exist says so. The button opens the choice of a video or a folder;
// the folder picked in the dialog feeds the scanner, which locks.
TEST_F(ScannerLiveTest, WithoutASourceTheUserPicksAFolder)
{
    struct Case {
        QString framesPath;
        QString expected;
    };
    const QString missing = QDir(g_footage->dir.path()).filePath(QStringLiteral("non-esiste.avi"));
    const Case cases[] = {
        {QString(), QStringLiteral("Nessuna fotocamera disponibile")},
        {missing, QStringLiteral("«%1» non esiste.").arg(missing)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        SetUpData();
        ScannerScreenOptions::current().framesPath = c.framesPath;
        for (const WindowSize &size : {kPhone, kWide}) {
            auto window = showInWindow(kHome, kScanner, QStringLiteral("{}"), size.width, size.height);
            ASSERT_TRUE(window);
            PlateRecognizerViewController *vm = scanner(window.get());
            ASSERT_TRUE(vm);
            EXPECT_FALSE(vm->hasSource());
            EXPECT_TRUE(isVisible(findItem(window.get(), QStringLiteral("scannerEmptyState"))));
            EXPECT_EQ(text(findItem(window.get(), QStringLiteral("scannerEmptyText"))), c.expected);
            QQuickItem *choose = findItem(window.get(), QStringLiteral("scannerChooseSource"));
            EXPECT_TRUE(isVisible(choose));
            EXPECT_TRUE(choose->isEnabled());
            EXPECT_EQ(text(choose), QStringLiteral("Scegli video o cartella…"));
            EXPECT_FALSE(findItem(window.get(), QStringLiteral("scannerShape"))->isEnabled());
            EXPECT_FALSE(isVisible(findItem(window.get(), QStringLiteral("scannerOverlay"))));
            EXPECT_FALSE(isVisible(findItem(window.get(), QStringLiteral("scannerHint"))));
            waitForImages(window.get());
            grab(window.get(), QStringLiteral("scanner-nessuna-sorgente-%1%2").arg(c.framesPath.isEmpty() ? 1 : 2).arg(size.suffix));
        }
    }

    // The shutter still leads to the plate check, for a plate typed by hand; nothing is saved.
    ScannerScreenOptions::current().framesPath.clear();
    {
        auto window = showInWindow(kHome, kScanner, QStringLiteral("{}"), kPhone.width, kPhone.height);
        PlateSelectorViewController *selector = takePhoto(window.get(), 3);
        ASSERT_TRUE(selector);
        EXPECT_EQ(selector->getCurrentTarga(), QString());
        EXPECT_EQ(photoFiles(), QStringList());
    }

    // The folder of readable frames, through the button, the sheet and the dialog.
    auto window = showInWindow(kHome, kScanner, QStringLiteral("{}"), kPhone.width, kPhone.height);
    PlateRecognizerViewController *vm = scanner(window.get());
    ASSERT_TRUE(vm);
    click(findItem(window.get(), QStringLiteral("scannerChooseSource")));
    QQuickItem *folderAction = findItem(window.get(), QStringLiteral("actionSheetButton1"));
    ASSERT_TRUE(folderAction);
    EXPECT_EQ(text(folderAction), QStringLiteral("Cartella di immagini…"));
    EXPECT_EQ(text(findItem(window.get(), QStringLiteral("actionSheetButton0"))), QStringLiteral("Video…"));
    grabBoth(window.get(), QStringLiteral("scanner-scelta-sorgente"));
    // The dialog opens in the folder that holds the pictures' folder.
    QObject *dialog = window->findChild<QObject *>(QStringLiteral("scannerFolderDialog"));
    ASSERT_TRUE(dialog);
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(g_footage->dir.path()));
    click(folderAction);
    ASSERT_TRUE(waitUntil([&] { return dialog->property("visible").toBool(); }));
    // The folder's row in the dialog, clicked, then "Scegli".
    QQuickItem *folders = findItem(window.get(), QStringLiteral("folderDialogListView"));
    ASSERT_TRUE(folders);
    QQuickItem *row = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (int i = 0; !row && i < folders->property("count").toInt(); ++i)
            if (QQuickItem *r = listRow(folders, i); r && r->property("file").toUrl() == QUrl::fromLocalFile(g_footage->readableFolder))
                row = r;
        return row != nullptr;
    }));
    click(row);
    ASSERT_TRUE(waitUntil([&] {
        return dialog->property("selectedFolder").toUrl() == QUrl::fromLocalFile(g_footage->readableFolder);
    }));
    grabBoth(window.get(), QStringLiteral("scanner-scelta-cartella"));
    QQuickItem *accept = buttonWithText(window.get(), QStringLiteral("Scegli"));
    ASSERT_TRUE(accept);
    click(accept);
    ASSERT_TRUE(waitUntil([&] { return vm->hasSource(); }));
    EXPECT_FALSE(isVisible(findItem(window.get(), QStringLiteral("scannerEmptyState"))));
    EXPECT_EQ(waitForLock(window.get(), g_footage->plate), g_footage->plate);
    EXPECT_TRUE(isVisible(findItem(window.get(), QStringLiteral("scannerChooseSource")))) << "still there to switch";

    // A path that is no video nor folder is refused with an alert; the scanner keeps its source.
    vm->chooseSource(QUrl::fromLocalFile(missing));
    QQuickItem *alert = findItem(window.get(), QStringLiteral("alertMessage"));
    EXPECT_TRUE(waitUntil([&] { return isVisible(alert); }));
    EXPECT_TRUE(vm->hasSource());
    pressKey(window.get(), Qt::Key_Escape);
    pressKey(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(waitForDepth(window.get(), 1));
}

// The position label: hidden without a position source; a fix becomes the kept position when it
// is at most 14 s old, and the label says "GPS" only for an accuracy of 110 m or better. The kept
// position goes to the check screen.
TEST_F(ScannerLiveTest, PositionLabelFollowsTheFixes)
{
    SetUpData();
    auto window = showInWindow(kHome, kScanner, QStringLiteral("{}"), kPhone.width, kPhone.height);
    PlateRecognizerViewController *vm = scanner(window.get());
    ASSERT_TRUE(vm);
    QQuickItem *label = findItem(window.get(), QStringLiteral("scannerGpsLabel"));
    ASSERT_TRUE(label);
    EXPECT_FALSE(isVisible(label));

    struct Fix {
        double latitude;
        double accuracy;
        int ageSeconds;
        bool kept;
        const char *label;
    };
    const Fix fixes[] = {
        {45.1, 150, 0, true, "no GPS"},  // fresh but coarse
        {45.2, 10, 20, false, "no GPS"}, // precise but 20 s old
        {45.3, 110, 14, true, "GPS"},    // at both limits
        {45.4, 500, -3, true, "no GPS"}, // a later coarse fix: the label follows the kept one
        {45.5, 50, 1, true, "GPS"},
    };
    double keptLatitude = 0;
    for (const Fix &f : fixes) {
        SCOPED_TRACE(f.latitude);
        vm->positionFix(f.latitude, 9.19, f.accuracy, QDateTime::currentDateTimeUtc().addSecs(-f.ageSeconds));
        if (f.kept)
            keptLatitude = f.latitude;
        EXPECT_TRUE(isVisible(label));
        EXPECT_EQ(text(label), QString::fromLatin1(f.label));
        EXPECT_DOUBLE_EQ(vm->gpsCoord().value(QStringLiteral("latitude")).toDouble(), keptLatitude);
    }
    waitForImages(window.get());
    grabBoth(window.get(), QStringLiteral("scanner-gps"));

    waitForLock(window.get());
    PlateSelectorViewController *selector = takePhoto(window.get(), 3);
    ASSERT_TRUE(selector);
    const QVariantMap coord = selector->gpsCoord().toMap();
    EXPECT_DOUBLE_EQ(coord.value(QStringLiteral("latitude")).toDouble(), 45.5);
    EXPECT_DOUBLE_EQ(coord.value(QStringLiteral("horizontalAccuracy")).toDouble(), 50);
}

// The radar plays the sonar on every second sweep, the first one after appearing silent; on the
// screen the sweeps follow each other.
TEST_F(ScannerLiveTest, SonarOnEverySecondSweep)
{
    SetUpData();
    {
        PlateRecognizerViewController vm;
        QSignalSpy sounds(&vm, &PlateRecognizerViewController::playSound);
        vm.viewWillAppear();
        EXPECT_FALSE(vm.radarSweepStarted());
        EXPECT_TRUE(vm.radarSweepStarted());
        EXPECT_FALSE(vm.radarSweepStarted());
        EXPECT_TRUE(vm.radarSweepStarted());
        ASSERT_EQ(sounds.count(), 2);
        EXPECT_EQ(sounds.at(0).at(0).toString(), QStringLiteral("sonar"));
        vm.viewWillDisappear();
        vm.viewWillAppear();
        EXPECT_FALSE(vm.radarSweepStarted()) << "silent again after appearing";
    }

    // Short sweeps on the screen: the loop goes on by itself.
    ScannerScreenOptions::current().radarSweepDuration = 20;
    auto window = showInWindow(kHome, kScanner, QStringLiteral("{}"), kPhone.width, kPhone.height);
    PlateRecognizerViewController *vm = scanner(window.get());
    ASSERT_TRUE(vm);
    QSignalSpy sounds(vm, &PlateRecognizerViewController::playSound);
    EXPECT_TRUE(waitUntil([&] { return sounds.count() >= 3; }, 10s)) << sounds.count();
}

// Another source is another car: its first lock shows its own plate, not the one the previous
// source's readings voted for.
TEST_F(ScannerLiveTest, AnotherSourceLocksOnItsOwnPlate)
{
    SetUpData();
    ScannerScreenOptions::current().framesPath = g_footage->readableFolder;
    ScannerScreenOptions::current().fileFrameRate = 30;
    auto window = showInWindow(kHome, kScanner, QStringLiteral("{}"), kPhone.width, kPhone.height);
    PlateRecognizerViewController *vm = scanner(window.get());
    ASSERT_TRUE(vm);
    EXPECT_EQ(waitForLock(window.get(), g_footage->plate), g_footage->plate);
    // Several more readings of the first car go into the vote.
    const qint64 handled = vm->pipeline()->stats().handled;
    ASSERT_TRUE(waitUntil([&] { return vm->pipeline()->stats().handled >= handled + 6; }, 20s));

    QStringList shown;
    QObject::connect(vm, &PlateRecognizerViewController::plateTextChanged, vm, [&] {
        if (!vm->plateText().isEmpty())
            shown << vm->plateText();
    });
    vm->chooseSource(QUrl::fromLocalFile(g_footage->otherReadableFolder));
    EXPECT_EQ(text(findItem(window.get(), QStringLiteral("scannerPlateLabel"))), QString());
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }, 30s));
    EXPECT_EQ(shown.first(), g_footage->otherPlate) << shown.join(' ').toStdString();
    EXPECT_EQ(waitForLock(window.get()), g_footage->otherPlate);
}

// The app's --frames option, in both spellings, among other arguments.
TEST(ScannerFramesOption, TakenOutOfTheArguments)
{
    struct Case {
        QStringList arguments;
        QString framesPath;
        QStringList remaining;
        bool error;
    };
    const Case cases[] = {
        {{"--self-test"}, QString(), {"--self-test"}, false},
        {{"--frames", "/v/auto.avi", "--self-test"}, "/v/auto.avi", {"--self-test"}, false},
        {{"--self-test", "--frames=/cartella con spazi"}, "/cartella con spazi", {"--self-test"}, false},
        {{"--frames", "a.avi", "--frames", "b.avi"}, "b.avi", {}, false},
        {{"--frameset", "x"}, QString(), {"--frameset", "x"}, false},
        {{"--self-test", "--frames"}, QString(), {"--self-test"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        ScannerScreenOptions options;
        QString error;
        EXPECT_EQ(options.takeFramesOption(c.arguments, &error), c.remaining);
        EXPECT_EQ(options.framesPath, c.framesPath);
        EXPECT_EQ(!error.isEmpty(), c.error) << error.toStdString();
    }
}
