#pragma once

#include <QImage>
#include <QString>

#include <opencv2/core.hpp>

#include <memory>

class XPlateEngine;

// The plate engine as the app uses it: prepares the engine's folders under the documents folder,
// converts images to the engine's BGR matrices and returns plate readings as text. Used from one
// thread at a time (the scanner's frame queue); created and destroyed while no frame is processed.
class libANPR_iOS
{
public:
    // The model file "data.cnf" among the app's resources.
    libANPR_iOS();
    // `modelPath` empty: as the default constructor. Wipes <documents>/log, creates its
    // sub-folders and <documents>/photos, then loads the model. A model that cannot be read
    // leaves the facade without an engine (isReady() false, errorText() says why).
    explicit libANPR_iOS(const QString &modelPath);
    ~libANPR_iOS();
    libANPR_iOS(const libANPR_iOS &) = delete;
    libANPR_iOS &operator=(const libANPR_iOS &) = delete;

    bool isReady() const { return anpr != nullptr; }
    QString errorText() const { return m_error; }
    QString documentsFolder() const { return m_documents; }

    // Reads one frame and votes over the recent ones. Use the text only when *isValid is true.
    // The accuracies are written unless the image is refused (smaller than 10 x 10).
    QString scan(const QImage &image, bool *isValid, bool isSquare, float *minAccuracy, float *avgAccuracy);
    // Starts a new vote.
    void resetScan();
    // One frame alone, compared with the expected plate; a mismatch keeps the image in
    // <documents>/log/photos_wrong.
    QString scanDebug(const QImage &image, bool isSquare, const QString &expectedPlate);
    // Character training on a sample list; false when it did not run.
    bool train(const QString &folder);
    // Runs the localisation alone (the character images are dropped).
    void generateBlobs(const QString &folder, const QImage &image);

    // The engine's colour matrix of an image: drawn into premultiplied RGBA, then converted to
    // 3-channel BGR. An empty matrix for a null image.
    static cv::Mat MatFromUIImage(const QImage &image);

    XPlateEngine *engine() const { return anpr.get(); }

private:
    void prepareFolders();

    std::unique_ptr<XPlateEngine> anpr;
    QString m_documents;
    QString m_error;
};
