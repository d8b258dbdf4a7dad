#pragma once

#include "anpr/XPlateReader.h"

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One candidate character of one position during the vote.
struct charHistoryElem {
    char ch = 0;
    std::int8_t count = 0;
    float score = 0.0f;
};

// Vote order: the larger score sum first, then the larger count.
struct more_than_History {
    bool operator()(const charHistoryElem &a, const charHistoryElem &b) const
    {
        return a.score > b.score || (a.score == b.score && a.count > b.count);
    }
};

// What one scan reports.
struct XScanOutcome {
    std::optional<std::string> plate; // none when the image was refused
    bool valid = false;
    float min_accuracy = 0.0f; // written only when the image was not refused
    float avg_accuracy = 0.0f;
};

// The engine behind the facade: reads the plate of each frame and votes over the last five
// valid readings. One engine per thread; it has no locks.
class XPlateEngine
{
public:
    static constexpr int kHistorySize = 5;

    // Reads the model file. When it cannot be opened the engine stays usable but reads nothing,
    // and error() holds "Error, file not found: <path>\n".
    XPlateEngine(const std::string &model_path, const std::string &base_dir);
    // An engine over an already filled configuration store.
    XPlateEngine(const XConfig &configuration, const std::string &base_dir);

    bool ok() const { return error_.empty(); }
    const std::string &error() const { return error_; }

    // Reads one frame and, with `voting`, votes over the history. The minimum and average
    // accuracy are written unless the image is refused (fewer than 10 rows or columns).
    std::optional<std::string> scan(const cv::Mat &image, bool square, bool voting, bool &valid, float &min_accuracy,
                                    float &avg_accuracy);
    XScanOutcome scan(const cv::Mat &image, bool square, bool voting = true);
    // The history and vote step of scan() for one frame's reading; returns the plate text.
    std::string record(const XPlateResult &reading, bool voting, bool &valid, float &min_accuracy,
                       float &avg_accuracy);
    // One frame alone: the plate text when the reading is valid, otherwise none. History untouched.
    std::optional<std::string> scan_single(const cv::Mat &image, bool square);
    // Empties the vote history (the last plate text stays).
    void reset();

    // Runs the localisation alone and drops its character images.
    void generate_blobs(const cv::Mat &image);
    // Character training on a sample list (binary PGM character images); the trained projection and
    // networks replace the loaded ones in memory. False when fewer than two samples could be read.
    bool train(const std::string &sample_list);

    const std::string &base_dir() const { return base_dir_; }
    const char *plate() const { return plate_; }
    // The stored readings, most recent first.
    const std::vector<XPlateResult> &history() const { return history_; }
    XPlateReader &reader() { return reader_; }

private:
    std::string base_dir_;
    std::vector<XPlateResult> history_;
    char plate_[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    XPlateReader reader_;
    std::string error_;
};
