/*
 * Wraps an XPlateReader into a per-frame scanner. It reads one frame, keeps the last kHistorySize
 * valid readings newest first, and can vote each of the seven character positions over them.
 * scan() refuses small images, applies the square flag, prepares the reader and hands the reading
 * to record(), which updates the history, the stored plate text and the accuracies. scan_single()
 * reads without touching the history, and train() retrains the reader's classifier in memory.
 */
#include "anpr/XPlateEngine.h"

#include "anpr/XCharTrainer.h"
#include "anpr/XDiagnostics.h"

#include <algorithm>
#include <cstring>

XPlateEngine::XPlateEngine(const std::string &model_path, const std::string &base_dir)
    : base_dir_(base_dir)
{
    // One slot beyond the limit is reserved because record() inserts before it truncates.
    history_.reserve(kHistorySize + 1);
    reader_.load_model(model_path, &error_);
}

XPlateEngine::XPlateEngine(const XConfig &configuration, const std::string &base_dir)
    : base_dir_(base_dir)
{
    history_.reserve(kHistorySize + 1);
    reader_.load_config(configuration);
}

std::optional<std::string> XPlateEngine::scan(const cv::Mat &image, bool square, bool voting, bool &valid,
                                              float &min_accuracy, float &avg_accuracy)
{
    valid = false;
    if (image.rows < 10 || image.cols < 10) {
        XDiagnostics::print("IMAGE NOT ENOUGH BIG, ABORTING SCAN...\n");
        return std::nullopt;
    }
    reader_.config.set_square(square);
    reader_.prepare();
    return record(reader_.read_plate(image), voting, valid, min_accuracy, avg_accuracy);
}

std::string XPlateEngine::record(const XPlateResult &reading, bool voting, bool &valid, float &min_accuracy,
                                 float &avg_accuracy)
{
    float total = 0.0f;
    float smallest = 100000.0f;
    if (reading.valid) {
        // Newest first, so the truncation below drops the oldest reading.
        history_.insert(history_.begin(), reading);
        if (history_.size() > static_cast<size_t>(kHistorySize))
            history_.resize(kHistorySize);
        if (voting) {
            std::vector<charHistoryElem> candidates;
            candidates.reserve(kHistorySize);
            for (int i = 0; i < 7; ++i) {
                candidates.clear();
                for (const XPlateResult &stored : history_) {
                    const char c = stored.chars[i];
                    auto it = std::find_if(candidates.begin(), candidates.end(),
                                           [c](const charHistoryElem &e) { return e.ch == c; });
                    if (it == candidates.end()) {
                        // For each character, tallies how many stored readings gave it at this
                        // position and the sum of their scores.
                        candidates.push_back({c, 1, stored.scores[i]});
                    } else {
                        ++it->count;
                        it->score += stored.scores[i];
                    }
                }
                // After sorting, the front is the character with the largest score sum; ties go to
                // the larger count.
                std::sort(candidates.begin(), candidates.end(), more_than_History());
                if (candidates.empty()) {
                    plate_[i] = '?';
                    continue;
                }
                plate_[i] = candidates.front().ch;
                total += candidates.front().score;
                smallest = std::min(smallest, candidates.front().score);
            }
        } else {
            // Without voting, the frame's own seven characters are taken and total stays 0, so the
            // average accuracy comes out 0.
            std::memcpy(plate_, reading.chars, 7);
        }
        plate_[7] = 0;
    }
    // Score sums cover at most five readings. For example, five agreeing readings at 0.9 give 4.5
    // per position, so total is 31.5 / 35 = 0.9 and the smallest is 4.5 / 7 ≈ 0.64.
    min_accuracy = smallest / 7.0f;
    avg_accuracy = total / 35.0f;
    // Accuracies lie in [0, 1]: a frame without a voted reading has none.
    if (!reading.valid || !voting || !(smallest <= 7.0f))
        min_accuracy = 0.0f;
    min_accuracy = std::clamp(min_accuracy, 0.0f, 1.0f);
    avg_accuracy = std::clamp(avg_accuracy, 0.0f, 1.0f);
    // An invalid reading leaves the history and plate_ as they were, so the previous plate text is
    // returned with valid set to false.
    valid = reading.valid;
    return std::string(plate_);
}

XScanOutcome XPlateEngine::scan(const cv::Mat &image, bool square, bool voting)
{
    XScanOutcome outcome;
    outcome.plate = scan(image, square, voting, outcome.valid, outcome.min_accuracy, outcome.avg_accuracy);
    return outcome;
}

std::optional<std::string> XPlateEngine::scan_single(const cv::Mat &image, bool square)
{
    if (image.rows < 10 || image.cols < 10) {
        XDiagnostics::print("IMAGE NOT ENOUGH BIG, ABORTING SCAN...\n");
        return std::nullopt;
    }
    // Cleared first so that plate() is empty after an invalid reading.
    std::memset(plate_, 0, sizeof plate_);
    reader_.config.set_square(square);
    reader_.prepare();
    const XPlateResult reading = reader_.read_plate(image);
    if (!reading.valid) {
        XDiagnostics::print("The detected platestring is not valid, ABORTING SCAN...\n");
        return std::nullopt;
    }
    std::memcpy(plate_, reading.chars, 7);
    return std::string(plate_);
}

void XPlateEngine::reset()
{
    history_.clear();
}

void XPlateEngine::generate_blobs(const cv::Mat &image)
{
    std::vector<cv::Mat> row0;
    std::vector<cv::Mat> row1;
    if (image.rows < 10 || image.cols < 10)
        return;
    reader_.prepare();
    // Both character lists are local and are discarded; only the finder's own members are updated.
    reader_.finder.locate(image, row0, row1);
}

bool XPlateEngine::train(const std::string &sample_list)
{
    const std::string path = sample_list;
    XCharTrainer trainer(reader_.classifier);
    // Success is judged only by the number of samples the trainer could read.
    return trainer.train(path).samples >= 2;
}
