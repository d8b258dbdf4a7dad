// The engine facade and the image helpers at the Qt boundary, and the plate commands of the
// command-line tool.
#include "AnprTestModels.h"

#include "anpr/XPlateEngine.h"
#include "core/FSUtils.h"
#include "scanner/ImageUtils.h"
#include "scanner/libANPR_iOS.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Wraps the Mat's pixels using its row stride, then copy() gives the QImage its own buffer.
// Without the copy the image would point into a Mat that is often a temporary, such as the result
// of rect_crop(), and is freed at the end of the statement. The Mat must be 8-bit three-channel
// BGR to match Format_BGR888.
QImage toQImage(const cv::Mat &bgr)
{
    return QImage(bgr.data, bgr.cols, bgr.rows, static_cast<qsizetype>(bgr.step), QImage::Format_BGR888).copy();
}

// Truncates any existing file, and succeeds only when the file opens and every byte is written, so
// a short write also counts as failure.
bool writeText(const QString &path, const std::string &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

// Lists files and folders, leaving out "." and "..", sorted by name so the whole-list comparisons
// below do not depend on directory order; a folder that does not exist gives an empty list.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

// Points the resource lookup at a folder for the lifetime of the object.
class ResourcesDir
{
public:
    // Keeps the previous value of the variable so that the destructor can put it back and later
    // tests see the original lookup.
    explicit ResourcesDir(const QString &path)
        : m_old(qgetenv("MOTORINA_RESOURCES_DIR"))
    {
        qputenv("MOTORINA_RESOURCES_DIR", path.toUtf8());
    }
    ~ResourcesDir() { qputenv("MOTORINA_RESOURCES_DIR", m_old); }

private:
    QByteArray m_old;
};

} // namespace

// A facade built without a path finds data.cnf through MOTORINA_RESOURCES_DIR. The inner block
// destroys the first facade before leftovers are planted, so only the second construction can have
// cleared them. The asserted writes into log/ and photos/ rely on the first facade having created
// those folders.
TEST(PlateFacade, FoldersAndDefaultModel)
{
    TestDataDir data;
    QTemporaryDir resources;
    ASSERT_TRUE(writeText(resources.filePath("data.cnf"), anprtest::random_model_text()));
    ResourcesDir useResources(resources.path());

    {
        libANPR_iOS first;
        EXPECT_TRUE(first.isReady()) << first.errorText().toStdString();
    }
    const QString docs = data.path();
    // The copy result is not checked; it only places a stray file inside log/blobs for the second
    // facade to remove.
    QFile::copy(resources.filePath("data.cnf"), docs + "/log/blobs/leftover.txt");
    ASSERT_TRUE(writeText(docs + "/log/old.txt", "x"));
    ASSERT_TRUE(writeText(docs + "/photos/photoOK-ABC.png", "png"));

    libANPR_iOS second;
    EXPECT_TRUE(second.isReady());
    // old.txt is gone and only the three subfolders remain, each of them empty, while the file
    // under photos survives the cleanup.
    EXPECT_EQ(entriesOf(docs + "/log"), (QStringList{"blobs", "blobs_learning", "photos_wrong"}));
    for (const char *sub : {"/log/blobs", "/log/blobs_learning", "/log/photos_wrong"})
        EXPECT_TRUE(entriesOf(docs + sub).isEmpty()) << sub;
    EXPECT_EQ(entriesOf(docs + "/photos"), QStringList{"photoOK-ABC.png"});
}

// A missing model must leave the facade usable but not ready: construction reports the problem
// through errorText, and scan() fails softly instead of ending the process.
TEST(PlateFacade, MissingModelIsAnErrorNotAnExit)
{
    TestDataDir data;
    QTemporaryDir emptyResources;
    ResourcesDir useResources(emptyResources.path());
    libANPR_iOS facade;
    EXPECT_FALSE(facade.isReady());
    EXPECT_TRUE(facade.errorText().startsWith("Error, file not found: ")) << facade.errorText().toStdString();

    libANPR_iOS explicitPath(data.filePath("missing.cnf"));
    EXPECT_EQ(explicitPath.errorText(), "Error, file not found: " + data.filePath("missing.cnf"));
    // valid starts true and minAcc starts at -1, so the checks below prove that scan() wrote false
    // and left the accuracy untouched; nullptr is passed for the average accuracy.
    bool valid = true;
    float minAcc = -1.0f;
    EXPECT_TRUE(explicitPath.scan(toQImage(anprtest::rect_crop()), &valid, false, &minAcc, nullptr).isEmpty());
    EXPECT_FALSE(valid);
    EXPECT_EQ(minAcc, -1.0f);
}

// With the random model any crop reads as a seven-character plate. Each scan adds one history
// entry, and resetScan() clears the history. scanDebug() returns the reading and saves the crop
// only when the reading differs from the expected text.
TEST(PlateFacade, ScanAndDebugScan)
{
    TestDataDir data;
    ASSERT_TRUE(writeText(data.filePath("model.cnf"), anprtest::random_model_text()));
    libANPR_iOS facade(data.filePath("model.cnf"));
    ASSERT_TRUE(facade.isReady());
    const QImage crop = toQImage(anprtest::rect_crop());

    // The -1 sentinels make the EXPECT_GE checks show that both accuracies were actually written.
    bool valid = false;
    float minAcc = -1.0f, avgAcc = -1.0f;
    const QString plate = facade.scan(crop, &valid, false, &minAcc, &avgAcc);
    EXPECT_TRUE(valid);
    EXPECT_EQ(plate.size(), 7);
    EXPECT_GE(minAcc, 0.0f);
    EXPECT_GE(avgAcc, 0.0f);
    EXPECT_EQ(facade.engine()->history().size(), 1u);
    facade.resetScan();
    EXPECT_TRUE(facade.engine()->history().empty());

    // A refused image: not valid, accuracies untouched.
    minAcc = avgAcc = -1.0f;
    // An 8 x 8 frame is refused before recognition.
    facade.scan(QImage(8, 8, QImage::Format_RGB32), &valid, false, &minAcc, &avgAcc);
    EXPECT_FALSE(valid);
    EXPECT_EQ(minAcc, -1.0f);
    EXPECT_EQ(avgAcc, -1.0f);

    const QString wrong = data.path() + "/log/photos_wrong";
    EXPECT_EQ(facade.scanDebug(crop, false, plate), plate);
    EXPECT_TRUE(entriesOf(wrong).isEmpty());
    // The saved name is "<expected>.found_<read>.png" inside log/photos_wrong, and the file must
    // load back as an image.
    EXPECT_EQ(facade.scanDebug(crop, false, "ZZ999ZZ"), plate);
    EXPECT_EQ(entriesOf(wrong), QStringList{QStringLiteral("ZZ999ZZ.found_%1.png").arg(plate)});
    EXPECT_FALSE(QImage(wrong + "/" + entriesOf(wrong).first()).isNull());

    // The expected text never leaves the folder.
    facade.scanDebug(crop, false, "../../escape");
    // "../../escape" becomes "______escape": each of the six '.' and '/' characters turns into
    // '_', so the file stays in photos_wrong and nothing appears two levels up.
    EXPECT_EQ(entriesOf(wrong).size(), 2);
    EXPECT_TRUE(entriesOf(wrong).contains(QStringLiteral("______escape.found_%1.png").arg(plate)));
    EXPECT_FALSE(QFile::exists(data.path() + "/escape.found_" + plate + ".png"));
}

// The first pixel is opaque (R 255, G 10, B 20) and comes out in BGR order as (20, 10, 255). The
// second is red with alpha 128, premultiplied to about 255 * 128 / 255 = 128, with a tolerance of
// 1 for rounding. A null QImage gives an empty Mat.
TEST(PlateFacade, ImageConversion)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 10, 20, 255));
    image.setPixel(1, 0, qRgba(255, 0, 0, 128)); // half transparent: premultiplied
    const cv::Mat bgr = libANPR_iOS::MatFromUIImage(image);
    ASSERT_EQ(bgr.type(), CV_8UC3);
    ASSERT_EQ(bgr.size(), cv::Size(2, 1));
    EXPECT_EQ(bgr.at<cv::Vec3b>(0, 0), cv::Vec3b(20, 10, 255));
    EXPECT_EQ(bgr.at<cv::Vec3b>(0, 1)[0], 0);
    EXPECT_NEAR(bgr.at<cv::Vec3b>(0, 1)[2], 128, 1);
    EXPECT_TRUE(libANPR_iOS::MatFromUIImage(QImage()).empty());
}

// A red marker at (0, 0) on a 640 x 480 frame shows each direction. Right and Left swap the size
// to 480 x 640 and move the marker to (479, 0) and (0, 639). Down keeps the size and moves it to
// (639, 479). Up through the two-argument overload gives a null image.
TEST(ImageUtilsTest, RotationSizesAndCodes)
{
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(Qt::white);
    frame.setPixel(0, 0, qRgb(255, 0, 0)); // top-left marker

    const QImage right = ImageUtils::rotateImage(frame, ImageUtils::Right);
    EXPECT_EQ(right.size(), QSize(480, 640));
    EXPECT_EQ(right.pixel(479, 0), qRgb(255, 0, 0)); // clockwise: top-left goes top-right
    const QImage left = ImageUtils::rotateImage(frame, ImageUtils::Left);
    EXPECT_EQ(left.size(), QSize(480, 640));
    EXPECT_EQ(left.pixel(0, 639), qRgb(255, 0, 0)); // counter-clockwise: top-left goes bottom-left
    const QImage down = ImageUtils::rotateImage(frame, ImageUtils::Down);
    EXPECT_EQ(down.size(), QSize(640, 480));
    EXPECT_EQ(down.pixel(639, 479), qRgb(255, 0, 0));
    EXPECT_TRUE(ImageUtils::rotateImage(frame, ImageUtils::Up).isNull());

    // The OrientedImage overload returns the input itself for Up, as the equal cacheKey shows,
    // rotates for Right, and returns no value for the orientation values 4 to 7.
    const std::optional<QImage> upright = ImageUtils::rotateImage(ImageUtils::OrientedImage{frame, ImageUtils::Up});
    ASSERT_TRUE(upright.has_value());
    EXPECT_EQ(upright->cacheKey(), frame.cacheKey()); // the same image, not a copy
    const std::optional<QImage> turned = ImageUtils::rotateImage(ImageUtils::OrientedImage{frame, ImageUtils::Right});
    ASSERT_TRUE(turned.has_value());
    EXPECT_EQ(turned->size(), QSize(480, 640));
    for (int mirrored : {4, 5, 6, 7})
        EXPECT_FALSE(ImageUtils::rotateImage(ImageUtils::OrientedImage{frame, mirrored}).has_value()) << mirrored;
}

// Both creators build missing parent folders: a/b does not exist beforehand, yet every path lands
// directly inside it. Repeated calls with the same prefix give distinct names. Files are created
// empty and named with the prefix, a dot and six characters, for 11 in all with "scan".
TEST(FSUtilsTest, TemporaryFilesAndFolders)
{
    TestDataDir data;
    const QString folder = data.filePath("a/b");
    const QString file = FSUtils::createTemporaryFileAtPath(folder, "scan");
    const QString other = FSUtils::createTemporaryFileAtPath(folder, "scan");
    const QString dir = FSUtils::createTemporaryDirectoryAtPath(folder, "blobs");
    for (const QString &path : {file, other, dir}) {
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(QFileInfo(path).absolutePath(), folder) << path.toStdString();
    }
    EXPECT_NE(file, other);
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(QFileInfo(file).size(), 0);
    EXPECT_TRUE(QFileInfo(dir).isDir());
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith("scan."));
    EXPECT_EQ(QFileInfo(file).fileName().size(), 11); // "scan." and six characters
    EXPECT_TRUE(QFileInfo(dir).fileName().startsWith("blobs."));

    // A folder that cannot be made (a file is in the way) gives no path.
    ASSERT_TRUE(writeText(data.filePath("plain"), "x"));
    // "plain" is a regular file, so plain/sub cannot be created, and both calls return an empty
    // path instead of failing elsewhere.
    EXPECT_TRUE(FSUtils::createTemporaryFileAtPath(data.filePath("plain/sub"), "scan").isEmpty());
    EXPECT_TRUE(FSUtils::createTemporaryDirectoryAtPath(data.filePath("plain/sub"), "scan").isEmpty());
}

// With --json, "plate read" gives one row per image in argument order. A blank image is still a
// successful run, with valid false and an empty plate, while a missing image or model makes the
// exit code non-zero.
TEST(PlateCli, ReadAndEval)
{
    TestDataDir data;
    const QString model = data.filePath("model.cnf");
    ASSERT_TRUE(writeText(model, anprtest::random_model_text()));
    ASSERT_TRUE(toQImage(anprtest::rect_crop()).save(data.filePath("rect.png")));
    ASSERT_TRUE(toQImage(anprtest::square_crop()).save(data.filePath("square.png")));
    ASSERT_TRUE(toQImage(cv::Mat(75, 268, CV_8UC3, cv::Scalar(200, 200, 200))).save(data.filePath("blank.png")));

    CliResult r = runCli({"--data-dir", data.path(), "--json", "plate", "read", "--model", model, data.filePath("rect.png"),
                          data.filePath("blank.png")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray rows = r.json().object().value("risultati").toArray();
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject first = rows.at(0).toObject();
    EXPECT_EQ(first.value("file").toString(), data.filePath("rect.png"));
    EXPECT_TRUE(first.value("valid").toBool());
    EXPECT_EQ(first.value("plate").toString().size(), 7);
    for (const char *key : {"minAccuracy", "avgAccuracy", "ms"})
        EXPECT_TRUE(first.value(key).isDouble()) << key;
    EXPECT_FALSE(rows.at(1).toObject().value("valid").toBool());
    EXPECT_EQ(rows.at(1).toObject().value("plate").toString(), "");

    // Without --json, the two images give two output lines.
    r = runCli({"--data-dir", data.path(), "plate", "read", "--model", model, "--square", "--vote",
                data.filePath("square.png"), data.filePath("square.png")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.count('\n'), 2);
    EXPECT_TRUE(r.out.contains("valida sì"));

    const QString plate = first.value("plate").toString();
    // The manifest tests CSV quoting: quoted boxes contain commas and doubled quotes. It has five
    // rows: an exact rect row using the plate read above, a blank rect row, a square row, a
    // missing image and an unknown shape "oval". The last two count as unreadable, leaving 3
    // crops, of which 1 is exact, so accuracy is 1/3.
    ASSERT_TRUE(writeText(data.filePath("manifest.csv"),
                          QStringLiteral("box,file,plate,shape\n\"1,2,3,4\",rect.png,%1,rect\n\"5,6\",blank.png,AB123CD,rect\n"
                                         "\"say \"\"hi\"\"\",square.png,ZZ000ZZ,square\n,missing.png,AA000AA,rect\n"
                                         ",rect.png,AA000AA,oval\n")
                              .arg(plate)
                              .toStdString()));
    r = runCli({"--data-dir", data.path(), "--json", "plate", "eval", "--model", model, data.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject eval = r.json().object();
    EXPECT_EQ(eval.value("rect").toObject().value("crops").toInt(), 2);
    EXPECT_EQ(eval.value("rect").toObject().value("exact").toInt(), 1);
    EXPECT_EQ(eval.value("square").toObject().value("crops").toInt(), 1);
    EXPECT_EQ(eval.value("all").toObject().value("crops").toInt(), 3);
    EXPECT_DOUBLE_EQ(eval.value("all").toObject().value("accuracy").toDouble(), 1.0 / 3.0);
    EXPECT_EQ(eval.value("unreadable").toInt(), 2); // the missing image and the unknown shape
    // Per position: the exact crop is right everywhere, the blank one nowhere.
    const QJsonArray positions = eval.value("rect").toObject().value("positions").toArray();
    ASSERT_EQ(positions.size(), 7);
    for (const QJsonValue &share : positions)
        EXPECT_DOUBLE_EQ(share.toDouble(), 0.5);
    EXPECT_TRUE(eval.value("rect").toObject().value("confusions").toObject().isEmpty());
    // Every position of a valid reading is either right or one "expected>read" pair.
    const QJsonObject squareTally = eval.value("square").toObject();
    const QJsonObject confusions = squareTally.value("confusions").toObject();
    int confused = 0;
    for (auto it = confusions.begin(); it != confusions.end(); ++it) {
        EXPECT_EQ(it.key().size(), 3) << it.key().toStdString();
        EXPECT_TRUE(QStringLiteral("Z0").contains(it.key().at(0))) << it.key().toStdString();
        EXPECT_EQ(it.key().at(1), QLatin1Char('>'));
        confused += it.value().toInt();
    }
    int right = 0;
    for (const QJsonValue &share : squareTally.value("positions").toArray())
        right += qRound(share.toDouble());
    EXPECT_EQ(right + confused, 7 * squareTally.value("valid").toInt());
    EXPECT_GT(eval.value("msMedian").toDouble(), 0.0);
    EXPECT_GE(eval.value("msP95").toDouble(), eval.value("msMedian").toDouble());
    r = runCli({"--data-dir", data.path(), "plate", "eval", "--model", model, data.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The text report gives the same 1 of 3, and position 1 is right only in the exact crop, hence
    // 33.3%.
    EXPECT_TRUE(r.out.contains("Tutte: 1/3 esatte")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("Caratteri esatti per posizione: 1: 33.3%")) << r.out.toStdString();

    // Errors: no model, no manifest, unreadable image.
    r = runCli({"--data-dir", data.path(), "plate", "read", "--model", data.filePath("nope.cnf"), data.filePath("rect.png")});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("modello"));
    r = runCli({"--data-dir", data.path(), "plate", "eval", "--model", model, data.filePath("nowhere")});
    EXPECT_NE(r.exitCode, 0);
    r = runCli({"--data-dir", data.path(), "plate", "read", "--model", model, data.filePath("missing.png")});
    EXPECT_NE(r.exitCode, 0);
}
