/*
 * Trains the per-character networks of an XCharClassifier from a list of labelled image files and
 * writes the resulting projection and networks into the classifier's configuration. train reads
 * and binarises each sample, computes its features, rescales them and runs a PCA. It folds the
 * rescaling into the stored projection, rescales and selects components, then trains one network
 * per character through train_letter. train_letter in turn uses train_epoch, mean_squared_error
 * and accuracy. The first 80% of the rows train and the rest test and feed a confusion matrix
 * saved as CSV, and the classifier is reloaded at the end.
 */
#include "anpr/XCharTrainer.h"

#include "anpr/XDiagnostics.h"
#include "anpr/XPlateFinder.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>

namespace {

constexpr int kCharRows = XPlateFinder::kCharHeight;
constexpr int kCharCols = XPlateFinder::kCharWidth;

bool is_class(const std::string &classes, char c)
{
    return classes.find(c) != std::string::npos;
}

bool all_finite(const std::vector<float> &values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// Printed once, just before the letters are trained.
const char *const kMseExplanation =
    "Information on the MSE (mean square error) :\n"
    "  The error is always measured on the testing set, never on the examples the network learns from.\n"
    "  It is split in two parts: the positive part (samples of the current letter, ideal output 1)\n"
    "  and the negative part (samples of every other letter, ideal output 0).\n"
    "  The accuracy printed at the end of a letter is the share of testing samples whose output is\n"
    "  within 0.1 of the ideal one; it is not the accuracy of the software.\n\n";

} // namespace

// The classifier is held by reference and must outlive the trainer; loader_ starts as read_pgm.
XCharTrainer::XCharTrainer(XCharClassifier &classifier)
    : classifier_(classifier)
    , loader_(&XCharTrainer::read_pgm)
{
}

// Each line is a label character followed directly by a path, so "aimg1.pgm" gives label 'a' and
// path "img1.pgm". Lines are cut to 511 characters and lose a trailing carriage return. Lines
// starting with a space or '_' are skipped, the first empty line ends the list, and a missing file
// gives an empty list.
std::vector<XCharTrainer::Sample> XCharTrainer::read_sample_list(const std::string &path)
{
    std::vector<Sample> samples;
    std::ifstream in(path);
    if (!in.is_open())
        return samples;
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > 511)
            line.resize(511);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            break;
        if (line[0] == ' ' || line[0] == '_')
            continue;
        Sample sample;
        sample.label = line[0];
        sample.path = line.substr(1);
        samples.push_back(std::move(sample));
    }
    return samples;
}

// Reads a binary P5 image with one byte per pixel, skipping '#' comment lines between the header
// numbers. A side above 4096, a maximum value outside 1..255, or fewer pixel bytes than the header
// promises gives an empty Mat. Pixel values are not rescaled by the maximum.
cv::Mat XCharTrainer::read_pgm(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return {};
    std::string magic;
    in >> magic;
    if (magic != "P5")
        return {};
    int numbers[3] = {0, 0, 0};
    for (int &n : numbers) {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            in >> std::ws;
        }
        if (!(in >> n))
            return {};
    }
    const int width = numbers[0], height = numbers[1], maxval = numbers[2];
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || maxval <= 0 || maxval > 255)
        return {};
    // Without consuming this one whitespace byte, the pixel data would be read starting one byte
    // too early.
    in.get(); // the single blank after the header
    cv::Mat image(height, width, CV_8UC1);
    in.read(reinterpret_cast<char *>(image.data), static_cast<std::streamsize>(image.total()));
    if (in.gcount() != static_cast<std::streamsize>(image.total()))
        return {};
    return image;
}

// Brings an 8-bit grey, BGR or BGRA image to the character size used for the features and
// binarises it. After area resizing, values of 128 and above become 255 and 127 and below become
// 0. Any other depth gives an empty Mat.
cv::Mat XCharTrainer::character_image(const cv::Mat &image)
{
    if (image.empty())
        return {};
    cv::Mat grey;
    if (image.channels() == 3)
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    else if (image.channels() == 4)
        cv::cvtColor(image, grey, cv::COLOR_BGRA2GRAY);
    else
        grey = image;
    if (grey.depth() != CV_8U)
        return {};
    cv::Mat sized;
    if (grey.rows == kCharRows && grey.cols == kCharCols)
        sized = grey;
    else
        cv::resize(grey, sized, cv::Size(kCharCols, kCharRows), 0, 0, cv::INTER_AREA);
    cv::Mat binary;
    cv::threshold(sized, binary, 127, 255, cv::THRESH_BINARY);
    return binary;
}

// For each column, stores the minimum and the reciprocal of the range, so apply_rescale maps the
// column onto 0..1. A column running from 2 to 6 gets scale 0.25, and 5 then becomes 0.75. With no
// rows, every minimum and scale is 0.
void XCharTrainer::rescale_factors(const cv::Mat &data, cv::Mat &minimum, cv::Mat &scale)
{
    minimum.create(1, data.cols, CV_32F);
    scale.create(1, data.cols, CV_32F);
    for (int c = 0; c < data.cols; ++c) {
        double lo = 0.0, hi = 0.0;
        if (data.rows > 0)
            cv::minMaxLoc(data.col(c), &lo, &hi);
        minimum.at<float>(0, c) = static_cast<float>(lo);
        // A constant column gets the factor 0 (OpenCV's division by zero).
        const float range = static_cast<float>(hi) - static_cast<float>(lo);
        scale.at<float>(0, c) = range != 0.0f ? 1.0f / range : 0.0f;
    }
}

// Both factor rows must have data.cols entries; a column with scale 0 becomes all 0.
void XCharTrainer::apply_rescale(cv::Mat &data, const cv::Mat &minimum, const cv::Mat &scale)
{
    for (int r = 0; r < data.rows; ++r) {
        float *row = data.ptr<float>(r);
        const float *lo = minimum.ptr<float>(0);
        const float *s = scale.ptr<float>(0);
        for (int c = 0; c < data.cols; ++c)
            row[c] = (row[c] - lo[c]) * s[c];
    }
}

// Always keeps the first kMinSelected components. Then, for each class in turn, it adds the
// unselected component whose class mean lies farthest, by squared distance, from the nearest mean
// of any other class that has samples. Each class adds at most one component, so no more than
// kMinSelected plus the class count are kept. Ties go to the lower index, and a class without
// samples takes the first unselected component.
std::vector<bool> XCharTrainer::select_components(const cv::Mat &data, const std::vector<char> &labels,
                                                  const std::string &classes)
{
    const int components = data.cols;
    std::vector<bool> selected(static_cast<size_t>(components), false);
    for (int e = 0; e < std::min(kMinSelected, components); ++e)
        selected[static_cast<size_t>(e)] = true;

    // Class means of every component over all samples.
    const size_t n_classes = classes.size();
    std::vector<double> sums(n_classes * static_cast<size_t>(components), 0.0);
    std::vector<int> counts(n_classes, 0);
    for (int r = 0; r < data.rows; ++r) {
        // Samples whose label is not one of the classes are left out of every mean.
        const size_t k = classes.find(labels[static_cast<size_t>(r)]);
        if (k == std::string::npos)
            continue;
        ++counts[k];
        const float *row = data.ptr<float>(r);
        for (int e = 0; e < components; ++e)
            sums[k * static_cast<size_t>(components) + static_cast<size_t>(e)] += row[e];
    }
    auto mean = [&](size_t k, int e) {
        return sums[k * static_cast<size_t>(components) + static_cast<size_t>(e)] / counts[k];
    };

    for (size_t c = 0; c < n_classes; ++c) {
        int best_component = -1;
        double best_separation = -1.0;
        for (int e = 0; e < components; ++e) {
            if (selected[static_cast<size_t>(e)])
                continue;
            // The separation stays infinite when no other class has samples, so the first
            // unselected component is taken.
            double separation = std::numeric_limits<double>::infinity();
            if (counts[c] > 0) {
                for (size_t other = 0; other < n_classes; ++other) {
                    if (other == c || counts[other] == 0)
                        continue;
                    const double d = mean(c, e) - mean(other, e);
                    separation = std::min(separation, d * d);
                }
            } else {
                separation = 0.0; // a class without samples separates nothing
            }
            if (best_component < 0 || separation > best_separation) {
                best_component = e;
                best_separation = separation;
            }
        }
        if (best_component >= 0)
            selected[static_cast<size_t>(best_component)] = true;
    }
    return selected;
}

// Runs one pass of online back-propagation with momentum over the examples in order, updating the
// weights after each example. Deltas use y(1-y), the logistic derivative. Networks with other than
// one hidden layer are left unchanged.
void XCharTrainer::train_epoch(XNeuralNetwork &network, const cv::Mat &data,
                               const std::vector<XTrainingExample> &examples)
{
    if (network.layers() != 1)
        return; // the procedure trains one-hidden-layer networks only
    const int I = network.inputs();
    const int H = network.hidden();
    const int O = network.outputs();
    std::vector<float> &h = network.hidden_outputs();
    std::vector<float> &y = network.output_values();
    std::vector<float> &w_ih = network.weights_ih();
    std::vector<float> &w_ho = network.weights_ho();
    std::vector<float> &change_ih = network.change_ih();
    std::vector<float> &change_ho = network.change_ho();
    std::vector<float> &delta_o = network.output_deltas();
    std::vector<float> &delta_h = network.hidden_deltas();

    for (const XTrainingExample &example : examples) {
        // example.sample is a row index into data, whose column count must equal the network's
        // input count.
        const float *x = data.ptr<float>(static_cast<int>(example.sample));
        network.evaluate_first(x);
        for (int o = 0; o < O; ++o) {
            delta_o[o] = (example.target - y[o]) * y[o] * (1.0f - y[o]);
            // k runs to H inclusive, so w_ho has H+1 rows and its last row is weighted by h[H].
            for (int k = 0; k <= H; ++k) {
                float &change = change_ho[static_cast<size_t>(k) * O + o];
                change = kLearningRate * delta_o[o] * h[k] + kMomentum * change;
            }
        }
        for (int j = 0; j < H; ++j) {
            float sum = 0.0f;
            for (int o = 0; o < O; ++o)
                sum += delta_o[o] * w_ho[static_cast<size_t>(j) * O + o];
            delta_h[j] = sum * h[j] * (1.0f - h[j]);
            for (int k = 0; k < I; ++k) {
                float &change = change_ih[static_cast<size_t>(k) * H + j];
                change = kLearningRate * delta_h[j] * x[k] + kMomentum * change;
            }
            float &bias = change_ih[static_cast<size_t>(I) * H + j];
            bias = kMomentum * bias - kLearningRate * delta_h[j];
        }
        // Weights change only after both deltas are known, so the hidden deltas above are computed
        // from the output weights as they were before this example.
        for (size_t i = 0; i < w_ih.size(); ++i)
            w_ih[i] += change_ih[i];
        for (size_t i = 0; i < w_ho.size(); ++i)
            w_ho[i] += change_ho[i];
    }
}

// Averages the squared error over every output of every example. An empty set gives NaN, which
// train_letter counts as a rise.
double XCharTrainer::mean_squared_error(XNeuralNetwork &network, const cv::Mat &data,
                                        const std::vector<XTrainingExample> &examples)
{
    if (examples.empty())
        return std::numeric_limits<double>::quiet_NaN();
    double sum = 0.0;
    const std::vector<float> &y = network.output_values();
    for (const XTrainingExample &example : examples) {
        network.evaluate_first(data.ptr<float>(static_cast<int>(example.sample)));
        for (float out : y) {
            const double d = static_cast<double>(out) - example.target;
            sum += d * d;
        }
    }
    return sum / (static_cast<double>(network.outputs()) * static_cast<double>(examples.size()));
}

// Share of examples whose every output is strictly within 0.1 of the target: with target 1, an
// output of 0.95 is right and 0.85 is wrong. An empty set gives NaN.
double XCharTrainer::accuracy(XNeuralNetwork &network, const cv::Mat &data, const std::vector<XTrainingExample> &examples)
{
    if (examples.empty())
        return std::numeric_limits<double>::quiet_NaN();
    size_t wrong = 0;
    const std::vector<float> &y = network.output_values();
    for (const XTrainingExample &example : examples) {
        network.evaluate_first(data.ptr<float>(static_cast<int>(example.sample)));
        for (float out : y) {
            if (std::fabs(static_cast<double>(out) - example.target) >= 0.1) {
                ++wrong;
                break;
            }
        }
    }
    return 1.0 - static_cast<double>(wrong) / static_cast<double>(examples.size());
}

// Pass 1 trains until kMaxEpochs is reached or the error has risen kStopAfterRises times in a row,
// and records the epoch of the lowest error. That error is the mean of the positive and negative
// test MSEs, so the few positives weigh as much as the many negatives. Pass 2 restarts from the
// initial weights and trains for best_epoch plus one epochs. The return value is the pass 1 epoch
// count.
int XCharTrainer::train_letter(char letter, XNeuralNetwork &network, const cv::Mat &data,
                               std::vector<XTrainingExample> training, const std::vector<XTrainingExample> &testing)
{
    XDiagnostics::print("-- Training letter '%c' : testing set = %lu , set training = %lu\n", letter,
                        static_cast<unsigned long>(testing.size()), static_cast<unsigned long>(training.size()));
    // training is a copy, so shuffling it leaves the caller's order alone.
    shuffle(training);
    std::vector<XTrainingExample> positives, negatives;
    for (const XTrainingExample &example : testing)
        (example.target > 0.5f ? positives : negatives).push_back(example);

    // A copy of the starting weights, so that pass 2 repeats training from the same point.
    const XNeuralNetwork untrained(network);

    double best = std::numeric_limits<double>::infinity();
    double previous = std::numeric_limits<double>::infinity();
    int best_epoch = 0;
    int rises = 0;
    int epochs = 0;
    for (int e = 0;; ++e) {
        train_epoch(network, data, training);
        const double p = mean_squared_error(network, data, positives);
        const double q = mean_squared_error(network, data, negatives);
        if (progress_due())
            XDiagnostics::print("-- Training letter '%c' : (pass1) Epoch [%4d] MSE [%1.6g ; %1.6g]\n", letter, e, p, q);
        const double combined = (p + q) * 0.5;
        // For errors of 0.20, 0.15, 0.16 and 0.17 over four epochs, rises go 0, 0, 1, 2 and
        // best_epoch becomes 2.
        if (combined < best) {
            best = combined;
            best_epoch = e + 1;
        }
        // A not-a-number error counts as a rise.
        if (combined <= previous)
            rises = 0;
        else
            ++rises;
        previous = combined;
        epochs = e + 1;
        if (epochs >= kMaxEpochs || rises >= kStopAfterRises)
            break;
    }
    XDiagnostics::print("-- Training letter '%c' : (pass1) best mse obtained at epoch = %d ! \n", letter, best_epoch);
    best_epoch = std::max(best_epoch, kMinBestEpoch);

    if (best_epoch != kMaxEpochs) {
        network = untrained;
        XDiagnostics::print("-- Training letter '%c' : (pass2) restart training... \n", letter);
        for (int e = 0; e <= best_epoch; ++e) {
            train_epoch(network, data, training);
            if (progress_due())
                XDiagnostics::print("-- Training letter '%c' : (pass2) epoch = %d\n", letter, e);
        }
    }

    const double error = mean_squared_error(network, data, testing);
    const double share = accuracy(network, data, testing);
    XDiagnostics::print("\nTraining letter '%c' finished !\n   epoch = %d\n   global mse on testing set = [%g]\n"
                        "   accuracy (indicative, not very relevant) = [%.2f%%]\n\n",
                        letter, epochs, error, share * 100.0);
    return epochs;
}

// Results records the sample count and the number of selected components, plus the testing
// outcome. It is returned early with only the sample count when fewer than two samples remain.
XCharTrainer::Results XCharTrainer::train(const std::string &sample_list)
{
    Results results;
    const std::string &classes = XCharClassifier::characters();
    XFeatures &features = classifier_.features();
    const int feature_count = features.count(kCharRows, kCharCols);

    XDiagnostics::print("TRAINING !\n");
    XDiagnostics::print("Configuration:\n\nMax epoch = %d\nFeature space dim = %d\nFeature space dim after PCA = %d\n",
                        kMaxEpochs, feature_count, kPcaDimension);
    XDiagnostics::print("Minimum feature space after feature selection = %d\nUse sample variations = %d\n"
                        "Nb of neurons in each hidden layer = %d\nNb of classes = %lu\n",
                        kMinSelected, kSampleVariations, kHiddenNeurons, static_cast<unsigned long>(classes.size()));
    XDiagnostics::print("Nb of features to select per class = %d\nFinal feature space size = %lu\n\n",
                        kSelectedPerClass, static_cast<unsigned long>(classes.size() + kMinSelected));

    // Features of every sample; images that cannot be read or give no finite features are left out.
    XDiagnostics::print("Computing features of all samples...\n");
    // The order left by shuffle decides which samples fall into the first 80% that are used for
    // training.
    std::vector<Sample> listed = read_sample_list(sample_list);
    shuffle(listed);
    std::vector<Sample> samples;
    samples.reserve(listed.size());
    for (Sample &sample : listed) {
        // With no loader, every sample is skipped.
        const cv::Mat image = character_image(loader_ ? loader_(sample.path) : cv::Mat());
        if (image.empty())
            continue;
        features.compute(image, sample.values);
        if (static_cast<int>(sample.values.size()) != feature_count || !all_finite(sample.values))
            continue;
        samples.push_back(std::move(sample));
    }
    const int n = static_cast<int>(samples.size());
    results.samples = samples.size();

    cv::Mat data(n, feature_count, CV_32F);
    std::vector<char> labels(static_cast<size_t>(n));
    // Each sample's feature vector is freed once copied; the paths stay for the failure report.
    for (int r = 0; r < n; ++r) {
        std::copy(samples[static_cast<size_t>(r)].values.begin(), samples[static_cast<size_t>(r)].values.end(),
                  data.ptr<float>(r));
        labels[static_cast<size_t>(r)] = samples[static_cast<size_t>(r)].label;
        samples[static_cast<size_t>(r)].values.clear();
        samples[static_cast<size_t>(r)].values.shrink_to_fit();
    }

    XDiagnostics::print("Rescaling...\n");
    cv::Mat min1, scale1;
    rescale_factors(data, min1, scale1);
    apply_rescale(data, min1, scale1);

    XDiagnostics::print("Number of samples (after variations) = %lu\n", static_cast<unsigned long>(n));
    XDiagnostics::print("[80%% will be used for training, 20%% for testing]\n");
    // Rounded down: 11 samples give 8 training rows and 3 testing rows.
    const int n_train = static_cast<int>(0.8f * static_cast<float>(n));

    XConfig &config = classifier_.config();
    config.map_type<XNeuralNetwork>("NeuralNetwork");
    config.map_type<cv::PCA>("PCA");
    if (n < 2) {
        XDiagnostics::print("Not enough samples to train\n");
        return results;
    }

    XDiagnostics::print("Computing PCA matrix...\n");
    // The PCA works on the rescaled features and keeps up to kPcaDimension components.
    cv::PCA pca(data, cv::noArray(), cv::PCA::DATA_AS_ROW, kPcaDimension);
    cv::Mat eigen = pca.eigenvectors.clone(); // components x features
    // With samples as rows the mean is a row vector; reshaping makes it the column layout that is
    // stored and used below.
    cv::Mat mean = pca.mean.reshape(1, feature_count).clone(); // features x 1
    {
        cv::PCA stored;
        stored.eigenvectors = eigen.clone();
        stored.mean = mean.clone();
        // A first projection is stored at once and is replaced twice further on.
        config["pca"].assign(stored);
    }

    XDiagnostics::print("Projecting vectors...\n");
    cv::Mat projected; // samples x components
    {
        // Same result as pca.project on every row: subtract the mean, then multiply by the
        // eigenvectors.
        cv::Mat centred = data - cv::repeat(mean.t(), n, 1);
        projected = centred * eigen.t();
    }
    data.release();
    const int components = projected.cols;

    // Raw features f: rescaled g = (f - min1) * scale1, projected E (g - mean) = E1 (f - mean1) with
    // E1 = E diag(scale1) and mean1 = min1 + mean / scale1 (min1 where the scale is 0, whose E1
    // column is 0 anyway).
    XDiagnostics::print("Integration of the previous rescaling directly into the PCA matrix...\n");
    // For a feature with min1 2, scale1 0.25 and mean 0.5, mean1 is 4. A raw value of 6 rescales
    // to 1 and centres to 0.5, and 0.25 * (6 - 4) gives the same 0.5.
    cv::Mat eigen1(eigen.size(), CV_64F);
    cv::Mat mean1(feature_count, 1, CV_64F);
    for (int f = 0; f < feature_count; ++f) {
        const double s = scale1.at<float>(0, f);
        for (int r = 0; r < eigen.rows; ++r)
            eigen1.at<double>(r, f) = eigen.at<float>(r, f) * s;
        mean1.at<double>(f, 0) = min1.at<float>(0, f) + (s != 0.0 ? mean.at<float>(f, 0) / s : 0.0);
    }
    {
        cv::PCA stored;
        eigen1.convertTo(stored.eigenvectors, CV_32F);
        mean1.convertTo(stored.mean, CV_32F);
        config["pca"].assign(stored);
    }

    XDiagnostics::print("New rescaling for the selection...\n");
    cv::Mat min2, scale2;
    // Components are rescaled to 0..1 so that separations in select_components compare across
    // components; the rescaled values also become the network inputs.
    rescale_factors(projected, min2, scale2);
    apply_rescale(projected, min2, scale2);

    XDiagnostics::print("Selecting features that optimize separability...\n");
    const std::vector<bool> selected = select_components(projected, labels, classes);
    std::string flags;
    std::vector<int> kept;
    for (int e = 0; e < components; ++e) {
        flags += selected[static_cast<size_t>(e)] ? '1' : '0';
        if (selected[static_cast<size_t>(e)])
            kept.push_back(e);
    }
    const int k = static_cast<int>(kept.size());
    results.selected = k;
    XDiagnostics::print("Selected features : %s\n\n", flags.c_str());
    XDiagnostics::print("Final dimensionnality of feature space = %d\nCreating vectors...\n", k);

    // The selected columns keep their component order; k is both the input size of every network
    // and the row count of the final projection.
    cv::Mat inputs(n, k, CV_32F);
    for (int r = 0; r < n; ++r)
        for (int j = 0; j < k; ++j)
            inputs.at<float>(r, j) = projected.at<float>(r, kept[static_cast<size_t>(j)]);
    projected.release();

    // Reduced projection with the second rescaling folded in: rows E2 = diag(scale2) E1_S and a
    // mean2 with E1_S mean2 = E1_S mean1 + min2_S (least-norm correction of mean1), so that
    // E2 (f - mean2) = scale2 * (E1_S (f - mean1) - min2_S), the network inputs.
    XDiagnostics::print("Resizing PCA projection matrix [current = %dx%d, required = %dx%d]\n", eigen.rows, feature_count,
                        k, feature_count);
    {
        cv::Mat reduced(k, feature_count, CV_64F);
        cv::Mat offsets(k, 1, CV_64F);
        std::vector<int> active;
        for (int j = 0; j < k; ++j) {
            eigen1.row(kept[static_cast<size_t>(j)]).copyTo(reduced.row(j));
            offsets.at<double>(j, 0) = min2.at<float>(0, kept[static_cast<size_t>(j)]);
            // Rows with scale 0 are multiplied by 0 further on, so their offsets need not be
            // matched and they stay out of the solve.
            if (scale2.at<float>(0, kept[static_cast<size_t>(j)]) != 0.0f)
                active.push_back(j);
        }
        cv::Mat mean2 = mean1.clone();
        if (!active.empty()) {
            cv::Mat a(static_cast<int>(active.size()), feature_count, CV_64F);
            cv::Mat b(static_cast<int>(active.size()), 1, CV_64F);
            for (size_t i = 0; i < active.size(); ++i) {
                reduced.row(active[i]).copyTo(a.row(static_cast<int>(i)));
                b.at<double>(static_cast<int>(i), 0) = offsets.at<double>(active[i], 0);
            }
            cv::Mat gram = a * a.t();
            cv::Mat coefficients;
            // Solving (A A^T) c = b and adding A^T c to mean1 raises A times mean2 by b, and the
            // SVD solve also copes with a singular Gram matrix. With one row a = (1, 0) and b =
            // 0.3, c is 0.3 and mean2 moves by (0.3, 0).
            cv::solve(gram, b, coefficients, cv::DECOMP_SVD);
            mean2 += a.t() * coefficients;
        }
        for (int j = 0; j < k; ++j)
            reduced.row(j) *= static_cast<double>(scale2.at<float>(0, kept[static_cast<size_t>(j)]));
        cv::PCA stored;
        reduced.convertTo(stored.eigenvectors, CV_32F);
        mean2.convertTo(stored.mean, CV_32F);
        config["pca"].assign(stored);
    }

    XDiagnostics::print("Initialize neural networks...\n");
    // Each character gets a fresh network, and load below links it only if its input count equals
    // k, the stored projection's row count.
    for (char c : classes)
        config[XCharClassifier::network_key(c)].assign(XNeuralNetwork(k, 1, kHiddenNeurons, 1));
    {
        // load assigns its argument to the classifier's own configuration, which config refers to,
        // so a copy is passed instead. The reference config still names the classifier's
        // configuration afterwards.
        const XConfig handle = config;
        classifier_.load(handle);
    }

    XDiagnostics::print("Preparation is done !\nNow training can begin...\n");
    XDiagnostics::print("%s", kMseExplanation);

    for (char c : classes) {
        // Each positive sample is repeated, 5 times for digits and 15 for letters, in both the
        // training and testing sets, which raises the weight of positives against the many
        // negatives.
        const int repeats = (c >= '0' && c <= '9') ? 5 : 15;
        std::vector<XTrainingExample> training, testing;
        for (int r = 0; r < n; ++r) {
            std::vector<XTrainingExample> &target = r < n_train ? training : testing;
            if (labels[static_cast<size_t>(r)] == c)
                target.insert(target.end(), static_cast<size_t>(repeats), XTrainingExample{static_cast<size_t>(r), 1.0f});
            else
                target.push_back(XTrainingExample{static_cast<size_t>(r), 0.0f});
        }
        // The network is trained in place inside the configuration, the same object the
        // classifier's pointers lead into.
        XNeuralNetwork &network = config[XCharClassifier::network_key(c)].ref<XNeuralNetwork>();
        train_letter(c, network, inputs, std::move(training), testing);
    }
    XDiagnostics::print("Training finished !\n");

    XDiagnostics::print("Computing the confusion matrix on the testing set...\n");
    const size_t n_classes = classes.size();
    std::vector<int> matrix(n_classes * n_classes, 0);
    int total = 0;
    // Each testing row goes to the character whose network gives the highest output, the earliest
    // character on ties. Rows whose label is outside the classes, or for which no network exists,
    // count as misses.
    for (int r = n_train; r < n; ++r) {
        char prediction = '?';
        float best = 0.0f;
        bool any = false;
        for (char c : classes) {
            XValue &value = config[XCharClassifier::network_key(c)];
            if (!value.holds<XNeuralNetwork>())
                continue;
            const float out = value.ref<XNeuralNetwork>().evaluate_first(inputs.ptr<float>(r));
            if (!any || out > best) {
                best = out;
                prediction = c;
                any = true;
            }
        }
        const char label = labels[static_cast<size_t>(r)];
        if (!is_class(classes, label) || !is_class(classes, prediction)) {
            ++results.misses;
            continue;
        }
        // Rows of the matrix are the true label and columns the prediction.
        ++matrix[classes.find(label) * n_classes + classes.find(prediction)];
        ++total;
        if (label != prediction)
            XDiagnostics::print("Failed on %s\n", samples[static_cast<size_t>(r)].path.c_str());
    }
    XDiagnostics::print("Saving the confusion matrix : %s\n", confusion_path_.c_str());
    {
        // The file is semicolon-separated with a header row of characters; a write failure is only
        // reported.
        std::ofstream csv(confusion_path_, std::ios::trunc);
        csv << " ;";
        for (char c : classes)
            csv << c << ';';
        csv << '\n';
        for (size_t row = 0; row < n_classes; ++row) {
            csv << classes[row] << ';';
            for (size_t col = 0; col < n_classes; ++col)
                csv << matrix[row * n_classes + col] << ';';
            csv << '\n';
        }
        if (!csv)
            XDiagnostics::print("Cannot write %s\n", confusion_path_.c_str());
    }
    int diagonal = 0;
    for (size_t i = 0; i < n_classes; ++i)
        diagonal += matrix[i * n_classes + i];
    results.true_positives = diagonal;
    results.false_positives = total - diagonal;
    // With 90 matrix entries, 81 of them on the diagonal, and 10 misses, TPR is 81 / 100 = 81%.
    const int denominator = total + results.misses;
    results.tpr = denominator > 0 ? diagonal * 100.0 / denominator : 0.0;
    XDiagnostics::print("Results on the testing set :\n");
    XDiagnostics::print("TP = %d\n", results.true_positives);
    XDiagnostics::print("FP = %d\n", results.false_positives);
    XDiagnostics::print("FN = %d\n", results.misses);
    XDiagnostics::print("TPR = %.2f%%\n", results.tpr);

    // Reloading links the classifier to the final projection and the trained networks.
    const XConfig handle = config;
    classifier_.load(handle);
    return results;
}
