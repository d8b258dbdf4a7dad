/*
 * Finds the character row or rows of a plate crop and returns each character as a binary
 * kCharWidth x kCharHeight image. locate() median-blurs the colour image into `color`, keeps its
 * normalised brightest-channel image in brightness_, and thresholds it so that dark strokes become
 * 255. locate_variant() re-thresholds that stored brightness with the variant's settings, so it
 * needs a prior locate() on the same frame. Both then call find_candidates(), which groups blob
 * centres along Hough lines, filters each group by height and spacing, and appends the chosen rows
 * to `items`. finish() then checks the row counts and has normalize_chars() deskew and scale each
 * blob; square plates take a second row that reuses the first row's direction.
 */
#include "anpr/XPlateFinder.h"

#include "anpr/XBlobFilter.h"
#include "anpr/XBlobFinder.h"
#include "anpr/XDiagnostics.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdlib>

namespace {

// Centre of a blob's box in integers (halves truncated).
inline int centre_x(const XBlob &blob)
{
    // Integer centre; for example, x = 10 and width 7 give 13.
    return blob.x + blob.width() / 2;
}

inline int centre_y(const XBlob &blob)
{
    return blob.y + blob.height() / 2;
}

} // namespace

XPlateFinder::XPlateFinder()
{
    for (int i = 0; i < kAngleCount; ++i) {
        // kAngleCount angles spread over [0, 3.14), the same angle grid that group_lines()
        // accumulates into and converts back.
        const float angle = static_cast<float>(i) * 3.14f / static_cast<float>(kAngleCount);
        cos_table[i] = std::cos(angle);
        sin_table[i] = std::sin(angle);
    }
    // group_lines() sizes its angle range from this step: 3.14 / 0.01 gives about 315 bins, of
    // which only the tabulated ones receive votes.
    angle_step = 0.01f;
    apply_config(XConfig());
}

void XPlateFinder::apply_config(const XConfig &configuration)
{
    config = configuration;
    XValue &minc = config["min_characters"];
    // A missing or non-numeric value falls back to 7, and values of 2 or less are raised to 3, so
    // min_characters is always at least 3.
    if (!minc.is_arithmetic())
        minc.assign(7);
    if (minc.to_int() <= 2)
        minc.assign(3);
    XValue &expected = config["expected_characters"];
    if (!expected.is_arithmetic())
        expected.assign(7);
}

int XPlateFinder::min_characters()
{
    return config["min_characters"].to_int();
}

bool XPlateFinder::locate(const cv::Mat &image, std::vector<cv::Mat> &row0, std::vector<cv::Mat> &row1)
{
    // The outputs and the stored brightness are cleared first, so after a refused image
    // locate_variant() returns false.
    row0.clear();
    row1.clear();
    brightness_.release();
    if (image.type() != CV_8UC3 || image.rows < 10 || image.cols < 10)
        return false;

    // `color` and brightness_ are kept for locate_variant(), the colour filter and stroke_image().
    cv::medianBlur(image, color, 3);
    brightness_ = brightness();
    cv::Mat value;
    // Inverse mean threshold over 13 x 13 blocks: a pixel becomes 255 when it is not brighter than
    // its local mean minus 15, so dark strokes on a light plate are set.
    cv::adaptiveThreshold(brightness_, value, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 13, 15);

    int count0 = 0;
    int count1 = 0;
    find_candidates(value, count0, count1);
    return finish(count0, count1, row0, row1);
}

bool XPlateFinder::finish(int count0, int count1, std::vector<cv::Mat> &row0, std::vector<cv::Mat> &row1)
{
    row0.clear();
    row1.clear();
    // Square plates need five blobs in the first row. The second row is optional, needs two blobs,
    // and is deskewed with the first row's angle.
    if (config.is_square()) {
        if (count0 < 5)
            return false;
        const float angle = normalize_chars(0, count0 - 1, 0.0f, false, row0);
        if (count1 >= 2)
            normalize_chars(count0, count0 + count1 - 1, angle, true, row1);
        return true;
    }
    // Rectangular plates need at least expected_characters blobs in their single row.
    if (count0 >= config["expected_characters"].to_int() && count0 > 0) {
        normalize_chars(0, count0 - 1, 0.0f, false, row0);
        return true;
    }
    return false;
}

namespace {

// Erases the runs of stroke pixels longer than `longest_across` along rows and longer than
// `longest_down` along columns: plate edges, ridges and frame lines, which no character is.
void erase_lines(cv::Mat &binary, int longest_across, int longest_down)
{
    // Runs are measured on `binary` but erased in `keep`, so the column pass still sees pixels the
    // row pass already removed. For example, a 50-pixel horizontal run exceeds 40 and is cleared,
    // while a 30-pixel run stays.
    cv::Mat keep = binary.clone();
    for (int r = 0; r < binary.rows; ++r) {
        const uchar *src = binary.ptr<uchar>(r);
        uchar *dst = keep.ptr<uchar>(r);
        for (int c = 0; c < binary.cols;) {
            if (!src[c]) {
                ++c;
                continue;
            }
            int end = c;
            while (end < binary.cols && src[end])
                ++end;
            if (end - c > longest_across)
                std::fill(dst + c, dst + end, uchar(0));
            c = end;
        }
    }
    for (int c = 0; c < binary.cols; ++c) {
        for (int r = 0; r < binary.rows;) {
            if (!binary.at<uchar>(r, c)) {
                ++r;
                continue;
            }
            int end = r;
            while (end < binary.rows && binary.at<uchar>(end, c))
                ++end;
            if (end - r > longest_down) {
                for (int k = r; k < end; ++k)
                    keep.at<uchar>(k, c) = 0;
            }
            r = end;
        }
    }
    binary = keep;
}

// Two-row plates: clears the rows around the lowest point of the row profile in the middle of the
// crop, where the gap between the two rows of characters lies.
void cut_rows(cv::Mat &binary)
{
    // The gap is searched only between 30% and 70% of the height; for example, 50 rows give window
    // centres 16 to 33.
    const int from = binary.rows * 3 / 10;
    const int to = binary.rows * 7 / 10;
    // Crops too short for a three-row window are left alone.
    if (to - from < 3)
        return;
    std::vector<int> profile(static_cast<size_t>(binary.rows), 0);
    for (int r = 0; r < binary.rows; ++r)
        profile[static_cast<size_t>(r)] = cv::countNonZero(binary.row(r));
    int best = from + 1;
    int best_sum = -1;
    for (int r = from + 1; r < to - 1; ++r) {
        const int sum = profile[r - 1] + profile[r] + profile[r + 1];
        // Strict < keeps the first minimum of the three-row sums.
        if (best_sum < 0 || sum < best_sum) {
            best_sum = sum;
            best = r;
        }
    }
    binary.rowRange(best - 1, best + 2).setTo(0);
}

// The mask's box shrunk to its stroke pixels, as a blob at (x, y) of the crop; an empty mask when
// none is left.
XBlob trimmed_blob(const cv::Mat &mask, int x, int y)
{
    XBlob blob;
    // Bounding box of the non-zero pixels; it has zero size when the mask is empty.
    const cv::Rect box = cv::boundingRect(mask);
    if (box.width == 0 || box.height == 0)
        return blob;
    blob.mask = mask(box).clone();
    blob.x = x + box.x;
    blob.y = y + box.y;
    blob.area = cv::countNonZero(blob.mask);
    return blob;
}

// Splits `blob` at the lowest columns of its profile in its middle half, again while a piece is
// still too wide for a character (at most `depth` more times).
void split_blob(const XBlob &blob, int depth, std::vector<XBlob> &pieces)
{
    const int width = blob.width();
    const int height = blob.height();
    // A blob is too wide when it is over 40 pixels or wider than 0.7 of its height, e.g. 50 x 40.
    // Pieces narrower than 8, or past the depth limit, are kept as they are.
    const bool too_wide = width > 40 || static_cast<float>(width) > 0.7f * static_cast<float>(height);
    if (!too_wide || depth < 0 || width < 8) {
        pieces.push_back(blob);
        return;
    }
    cv::Mat profile;
    cv::reduce(blob.mask, profile, 0, cv::REDUCE_SUM, CV_32S);
    // The cut goes through the middle of the first run of lowest columns, so that a bar between
    // the two characters is shared out.
    int first = width / 2;
    int last = first;
    int lowest = -1;
    // Only the middle half is searched. A column equal to the current minimum extends the run only
    // when it is adjacent; for example, zero sums at columns 18 to 21 of a 40-wide blob give a cut
    // at 19.
    for (int c = width / 4; c < width - width / 4; ++c) {
        const int sum = profile.at<int>(0, c);
        if (lowest < 0 || sum < lowest) {
            lowest = sum;
            first = last = c;
        } else if (sum == lowest && last == c - 1) {
            last = c;
        }
    }
    const int cut = (first + last) / 2;
    cv::Mat left = cv::Mat::zeros(blob.mask.size(), CV_8UC1);
    cv::Mat right = cv::Mat::zeros(blob.mask.size(), CV_8UC1);
    // The cut column itself goes to neither half. Each half is trimmed and split again with one
    // less depth.
    blob.mask.colRange(0, cut).copyTo(left.colRange(0, cut));
    blob.mask.colRange(cut + 1, width).copyTo(right.colRange(cut + 1, width));
    for (const cv::Mat &half : {left, right}) {
        const XBlob piece = trimmed_blob(half, blob.x, blob.y);
        if (!piece.mask.empty())
            split_blob(piece, depth - 1, pieces);
    }
}

} // namespace

bool XPlateFinder::locate_variant(const XCutVariant &variant, std::vector<cv::Mat> &row0, std::vector<cv::Mat> &row1)
{
    row0.clear();
    row1.clear();
    // Needs the brightness stored by a successful locate() on this frame.
    if (brightness_.empty())
        return false;
    cv::Mat source = brightness_;
    if (variant.equalise) {
        // Optional local contrast equalisation on 4 x 4 tiles with clip limit 2, applied before
        // thresholding.
        cv::Ptr<cv::CLAHE> clahe = cv::createCLAHE(2.0, cv::Size(4, 4));
        clahe->apply(brightness_, source);
    }
    cv::Mat binary;
    cv::adaptiveThreshold(source, binary, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, variant.block,
                          variant.constant);
    if (variant.lines_off)
        erase_lines(binary, 40, 60);
    // A closing with a variant.close-sized square joins broken strokes; sizes of 0 or 1 skip it.
    if (variant.close > 1)
        cv::morphologyEx(binary, binary, cv::MORPH_CLOSE,
                         cv::getStructuringElement(cv::MORPH_RECT, cv::Size(variant.close, variant.close)));
    // Only square plates have a gap between two character rows to cut.
    if (variant.row_cut && config.is_square())
        cut_rows(binary);

    int count0 = 0;
    int count1 = 0;
    find_candidates(binary, count0, count1, &variant);
    return finish(count0, count1, row0, row1);
}

cv::Mat XPlateFinder::stroke_image() const
{
    cv::Mat value = brightness();
    // Uses the same threshold as locate(), recomputed from `color`, so it reflects the frame last
    // passed to locate().
    cv::adaptiveThreshold(value, value, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 13, 15);
    return value;
}

cv::Mat XPlateFinder::brightness() const
{
    // Value image: the brightest channel of every pixel; the outer one-pixel frame is 0.
    cv::Mat value = cv::Mat::zeros(color.rows, color.cols, CV_8UC1);
    // The outer frame stays 0, so for images of at least 3 x 3 the minimum is 0 and the min-max
    // normalisation only stretches the brightest value to 255.
    for (int r = 1; r < color.rows - 1; ++r) {
        const uchar *src = color.ptr<uchar>(r);
        uchar *dst = value.ptr<uchar>(r);
        for (int c = 1; c < color.cols - 1; ++c) {
            const uchar *p = src + 3 * c;
            dst[c] = std::max(p[0], std::max(p[1], p[2]));
        }
    }
    cv::normalize(value, value, 0, 255, cv::NORM_MINMAX);
    return value;
}

std::vector<XBlob> XPlateFinder::character_blobs(const cv::Mat &binary)
{
    XBlobFinder finder;
    finder.set_four_connected(0);
    finder.set_width_range(6, 40);
    finder.set_height_range(25, 60);
    finder.set_ratio_range(0.17f, 0.7f);
    // The colour filter reads the member `color`, so it works on the frame last passed to
    // locate().
    finder.add_filter(new ColorFilter(&color));
    finder.add_filter(new FeatureFilter());
    return finder.find_blobs(binary);
}

bool XPlateFinder::passes_character_checks(const XBlob &blob)
{
    const int width = blob.width();
    const int height = blob.height();
    // Same size and ratio limits as character_blobs(), applied to blobs that arrive here
    // unfiltered or as split pieces.
    if (width < 6 || width > 40 || height < 25 || height > 60)
        return false;
    const float ratio = static_cast<float>(width) / static_cast<float>(height);
    if (ratio < 0.17f || ratio > 0.7f)
        return false;
    // The shape measures first: they are cheaper than the colour filter's thinning.
    ColorFilter colour(&color);
    FeatureFilter feature;
    return feature(blob) && colour(blob);
}

std::vector<XBlob> XPlateFinder::variant_blobs(const cv::Mat &binary, bool split)
{
    // Components of a character's height (with `split` up to three characters wide), unfiltered;
    // the checks run on each blob or on the pieces the split leaves.
    XBlobFinder finder;
    finder.set_four_connected(0);
    // With splitting, blobs up to 120 wide and of any ratio are let through, so two or three
    // touching characters can be cut apart by split_blob().
    finder.set_width_range(6, split ? 120 : 40);
    finder.set_height_range(25, 60);
    if (!split)
        finder.set_ratio_range(0.17f, 0.7f);
    std::vector<XBlob> blobs;
    std::vector<XBlob> pieces;
    for (const XBlob &blob : finder.find_blobs(binary)) {
        pieces.clear();
        // Depth 2 allows at most three levels of cuts.
        if (split)
            split_blob(blob, 2, pieces);
        else
            pieces.push_back(blob);
        for (const XBlob &piece : pieces) {
            if (passes_character_checks(piece))
                blobs.push_back(piece);
        }
    }
    return blobs;
}

std::vector<XBlob> XPlateFinder::join_narrow(const std::vector<XBlob> &sorted)
{
    std::vector<int> widths;
    for (const XBlob &blob : sorted)
        widths.push_back(blob.width());
    // `sorted` must be in centre order, because pairs are formed only from neighbours.
    const int median = findMedian(widths);
    if (median <= 0)
        return sorted;
    std::vector<XBlob> joined;
    for (size_t i = 0; i < sorted.size(); ++i) {
        const XBlob &a = sorted[i];
        if (i + 1 < sorted.size()) {
            const XBlob &b = sorted[i + 1];
            const int left = std::min(a.x, b.x);
            const int top = std::min(a.y, b.y);
            const int right = std::max(a.x + a.width(), b.x + b.width());
            const int bottom = std::max(a.y + a.height(), b.y + b.height());
            // Both parts must be under 0.75 of the median width, and their joint box must be 0.8
            // to 1.3 of it, at most 40 wide and no wider than 0.7 of its height. For example, with
            // a median of 20, parts 8 and 9 wide spanning 19 are merged.
            const bool narrow = a.width() < 0.75 * median && b.width() < 0.75 * median;
            const int width = right - left;
            if (narrow && width >= 0.8 * median && width <= 1.3 * median && width <= 40
                && static_cast<float>(width) <= 0.7f * static_cast<float>(bottom - top)) {
                XBlob both;
                both.mask = cv::Mat::zeros(bottom - top, width, CV_8UC1);
                both.x = left;
                both.y = top;
                for (const XBlob *part : {&a, &b}) {
                    cv::Mat place = both.mask(cv::Rect(part->x - left, part->y - top, part->width(), part->height()));
                    cv::bitwise_or(place, part->mask, place);
                }
                both.area = a.area + b.area;
                joined.push_back(both);
                // Skips b, so each blob joins at most one pair.
                ++i;
                continue;
            }
        }
        joined.push_back(a);
    }
    return joined;
}

void XPlateFinder::find_candidates(const cv::Mat &binary, int &count0, int &count1, const XCutVariant *variant)
{
    const int minc = min_characters();
    // `items` collects the rows in order, the first row's blobs and then the second's, which is
    // how finish() indexes them.
    items.clear();
    count0 = 0;
    count1 = 0;

    const bool join = variant && variant->join_narrow;
    std::vector<std::vector<XBlob>> groups =
        group_lines(variant ? variant_blobs(binary, variant->split_wide) : character_blobs(binary));

    // The first group that keeps at least `needed` blobs through the height filter and the
    // spacing rule gives the row.
    auto take_row = [this, &groups, join](size_t needed, int &count) {
        for (auto it = groups.begin(); it != groups.end(); ++it) {
            if (it->size() < needed)
                continue;
            std::vector<XBlob> kept = filter_heights(*it);
            sort_by_center(kept);
            if (join)
                kept = join_narrow(kept);
            if (kept.size() < needed)
                continue;
            std::vector<XBlob> run = select_run(kept);
            if (run.size() < needed)
                continue;
            count = static_cast<int>(run.size());
            items.insert(items.end(), run.begin(), run.end());
            // Erasing the used group keeps the second row from taking the same blobs.
            groups.erase(it);
            return true;
        }
        return false;
    };

    if (config.is_square()) {
        take_row(5, count0);
        // items can hold more than four blobs only when the first row was found, since that row
        // needs five.
        if (items.size() > 4)
            take_row(2, count1);
    } else {
        // Rectangular plates need min_characters blobs, which apply_config() keeps at 3 or more.
        take_row(static_cast<size_t>(std::max(minc, 0)), count0);
    }
}

std::vector<std::vector<XBlob>> XPlateFinder::group_lines(std::vector<XBlob> blobs) const
{
    // Hough transform over blob centres: each centre votes, at every tabulated angle, for the
    // distance bin r = (y sin a + x cos a) / 2. The halving lets distances fit into (rows + cols)
    // / 2 bins.
    const int angles = static_cast<int>(3.14 / static_cast<double>(angle_step)) + 1;
    const int rows = color.rows;
    const int cols = color.cols;
    const int distances = (rows + cols) / 2;
    const bool square = config.is_square();

    std::vector<int> accumulator(static_cast<size_t>(angles) * std::max(distances, 0), 0);
    auto bin = [&accumulator, distances](int a, int r) -> int & {
        return accumulator[static_cast<size_t>(a) * distances + r];
    };
    // Only angles with a table entry receive votes.
    const int table_angles = std::min(angles, static_cast<int>(kAngleCount));
    for (const XBlob &blob : blobs) {
        const int cx = centre_x(blob);
        const int cy = centre_y(blob);
        for (int a = 0; a < table_angles; ++a) {
            const int r = static_cast<int>((static_cast<float>(cy) * sin_table[a]
                                            + static_cast<float>(cx) * cos_table[a])
                                           * 0.5f);
            if (r >= 0 && r < distances)
                ++bin(a, r);
        }
    }

    std::vector<std::vector<XBlob>> groups;
    groups.reserve(5);
    // Peaks are looked for only in angle bins 142 to 171, and the scan keeps the first strictly
    // largest bin.
    const int first_angle = 142;
    const int last_angle = std::min(171, angles - 1);
    // Exactly five groups are always produced, and some may be empty.
    for (int line = 0; line < 5; ++line) {
        int best = 0;
        int best_a = 0;
        int best_r = 0;
        for (int r = 0; r < distances; ++r) {
            for (int a = first_angle; a <= last_angle; ++a) {
                if (bin(a, r) > best) {
                    best = bin(a, r);
                    best_a = a;
                    best_r = r;
                }
            }
        }
        // Clearing a disc of radius 6 bins around the peak keeps the next line from picking the
        // same peak.
        for (int i = -6; i <= 6; ++i) {
            for (int j = -6; j <= 6; ++j) {
                const int a = best_a + j;
                const int r = best_r + i;
                if (i * i + j * j <= 36 && a >= 0 && a < angles && r >= 0 && r < distances)
                    bin(a, r) = 0;
            }
        }

        const float theta = static_cast<float>(best_a) * 3.14f / static_cast<float>(kAngleCount);
        const float s = std::sin(theta);
        const float c = std::cos(theta);
        const float norm = std::sqrt(s * s + c * c);
        std::vector<XBlob> members;
        std::vector<XBlob> rest;
        for (const XBlob &blob : blobs) {
            // Distance of the centre to the peak line y sin + x cos = 2 r, which undoes the
            // halving; norm is 1 up to rounding.
            const float distance = std::fabs(s * static_cast<float>(centre_y(blob))
                                             + c * static_cast<float>(centre_x(blob))
                                             - 2.0f * static_cast<float>(best_r))
                / norm;
            // Centres within 6 pixels belong to the line. Square plates remove members from the
            // pool so that later lines cannot claim them, while rectangular plates let every line
            // test every blob.
            if (distance < 6.0f)
                members.push_back(blob);
            else if (square)
                rest.push_back(blob);
        }
        if (square)
            blobs.swap(rest);
        groups.push_back(std::move(members));
    }
    return groups;
}

std::vector<XBlob> XPlateFinder::filter_heights(const std::vector<XBlob> &group)
{
    std::vector<int> heights;
    heights.reserve(group.size());
    for (const XBlob &blob : group)
        heights.push_back(blob.height());
    const int median = findMedian(heights);
    std::vector<XBlob> kept;
    for (const XBlob &blob : group) {
        // Keeps heights within 30% of the median; for example, a median of 40 keeps heights 29 to
        // 51.
        const float deviation = static_cast<float>(std::abs(blob.height() - median)) / static_cast<float>(median);
        if (static_cast<double>(deviation) < 0.3)
            kept.push_back(blob);
    }
    return kept;
}

void XPlateFinder::sort_by_center(std::vector<XBlob> &group)
{
    std::sort(group.begin(), group.end(),
              [](const XBlob &a, const XBlob &b) { return centre_x(a) < centre_x(b); });
}

std::vector<XBlob> XPlateFinder::select_run(const std::vector<XBlob> &group)
{
    const int n = static_cast<int>(group.size());
    const int minc = min_characters();
    const bool square = config.is_square();
    if (n == 0)
        return {};

    std::vector<float> gaps;
    for (int i = 0; i + 1 < n; ++i) {
        // Equal to the centre-to-centre offset, since the next blob's centre is computed with the
        // same truncation.
        const int dx = centre_x(group[i]) - group[i + 1].x - group[i + 1].width() / 2;
        const int dy = centre_y(group[i]) - group[i + 1].y - group[i + 1].height() / 2;
        gaps.push_back(std::sqrt(static_cast<float>(dx * dx + dy * dy)));
    }
    const float median = findMedian(gaps);
    std::vector<float> deviation(gaps.size());
    // Each gap relative to the median gap: 0 is typical and 1 is twice the median.
    for (size_t i = 0; i < gaps.size(); ++i)
        deviation[i] = (gaps[i] - median) / median;

    int first = 0;
    int last = 0;
    if (!config["enable_italian_spaced_letters"].to_bool()) {
        const bool swedish = config["enable_swedish_plate_support"].to_bool();
        for (int i = 1; i < n; ++i) {
            // By default a gap may be up to 1.8 times the median; with Swedish support, the gap
            // after the third blob of a run may reach 2.6 times. A wider gap ends the search if
            // the run already has min_characters blobs, and otherwise restarts the run at the next
            // blob. For example, with min_characters 7 and a stray blob left of 8 blobs, the run
            // restarts at 1 and ends as blobs 1 to 7.
            const double allowed = (last - first == 2 && swedish) ? 1.6 : 0.8;
            if (deviation[i - 1] > allowed) {
                if (last - first + 1 >= minc)
                    break;
                first = i;
            } else {
                last = i;
            }
        }
    } else {
        // Italian spaced mode refuses exactly three blobs whose median gap is over 35 pixels.
        if (gaps.size() == 2 && median > 35.0f)
            return {};
        first = -1;
        last = n - 1;
        for (int i = 0; i + 1 < n; ++i) {
            // The run starts at the first gap under 0.3 deviation and stops at the first gap above
            // its allowance. The third gap of a square run, or the second and fifth gaps of a
            // rectangular one, may reach 1.2 to allow the spaces between letter groups.
            double allowed = 0.3;
            if (first >= 0) {
                if (square ? i == first + 2 : (i == first + 1 || i == first + 4))
                    allowed = 1.2;
            }
            if (square)
                XDiagnostics::print("dev: %.3f \n", static_cast<double>(deviation[i]));
            if (deviation[i] < allowed) {
                if (first < 0)
                    first = i;
                else
                    last = i + 1;
            } else if (deviation[i] > allowed && first >= 0) {
                break;
            }
        }
        if (first < 0)
            return {};
    }

    // Rectangular rows need min_characters blobs, while square rows of any length pass here and
    // are counted in finish(). first > last happens when the last gap restarted the run.
    if (!(last - first + 1 >= minc || square) || first > last)
        return {};
    return std::vector<XBlob>(group.begin() + first, group.begin() + last + 1);
}

float XPlateFinder::normalize_chars(int first, int last, float angle, bool second_row, std::vector<cv::Mat> &out)
{
    if (config.is_square())
        XDiagnostics::print("SQUARE analizing %d-%d\n", first, last);
    else
        XDiagnostics::print("RECTANGLE\n");

    float vx;
    float vy;
    if (!second_row) {
        std::vector<cv::Point> points;
        for (int i = first; i <= last; ++i) {
            const XBlob &blob = items[i];
            points.emplace_back(cvRound(blob.x + 0.5 * blob.width()), cvRound(blob.y + 0.5 * blob.height()));
        }
        cv::Vec4f line;
        // A least-squares line through the box centres gives the row direction (vx, vy) as a unit
        // vector.
        cv::fitLine(points, line, cv::DIST_L2, 0, 0.01, 0.01);
        vx = line[0];
        vy = line[1];
    } else {
        // The second row of a square plate reuses the first row's angle.
        vx = std::cos(angle);
        vy = std::sin(angle);
    }

    for (int i = first; i <= last; ++i) {
        const XBlob &blob = items[i];
        const float cx = 0.5f * static_cast<float>(blob.width());
        const float cy = 0.5f * static_cast<float>(blob.height());
        const double dvx = vx;
        const double dvy = vy;
        const double dcx = cx;
        const double dcy = cy;
        const float tx = static_cast<float>(dcx - (dcx * dvx + dcy * dvy));
        const float ty = static_cast<float>(dcy - (dcx * dvy + dcy * dvx));
        // The rotation by the row direction is applied first, then each blob is scaled to
        // kCharWidth x kCharHeight, so every character fills the output whatever its aspect ratio.
        const cv::Matx33d rotation(dvx, dvy, tx, -dvy, dvx, ty, 0.0, 0.0, 1.0);
        const cv::Matx33d scale(static_cast<double>(kCharWidth) / blob.width(), 0.0, 0.0, 0.0,
                                static_cast<double>(kCharHeight) / blob.height(), 0.0, 0.0, 0.0, 1.0);
        cv::Mat character;
        cv::warpPerspective(blob.mask, character, cv::Mat(scale * rotation), cv::Size(kCharWidth, kCharHeight),
                            cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
        // Linear interpolation leaves grey edges, so thresholding at 128 makes the image binary
        // again.
        cv::threshold(character, character, 128, 255, cv::THRESH_BINARY);
        out.push_back(character);
    }
    // acos gives an angle in [0, π], which finish() passes on for the second row.
    return std::acos(vx);
}
