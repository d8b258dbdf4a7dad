/*
 * Keeps named typed values in a reference-counted body that XConfig handles share, and reads and
 * writes them as text entries of the form type key = value;. Each entry's type word selects a
 * TypeDescriptor from the body's table. A word that is not yet registered keeps its raw text as
 * UnknownTypedValue, which register_type parses later and which saving writes back unchanged. The
 * PCA serializer gives cv::PCA the text form used inside such values: four sizes, then the
 * eigenvector and mean elements.
 */
#include "anpr/XConfig.h"

#include "anpr/XDiagnostics.h"

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <limits>
#include <sstream>

// ---- PCA text form ----

void Serializer<cv::PCA>::serialize(const cv::PCA &object, std::ostream &out)
{
    // Elements are written row by row as floats, each followed by a space. An empty matrix writes
    // nothing, so its zero sizes in the header stand alone.
    auto write_matrix = [&out](const cv::Mat &m) {
        cv::Mat f;
        if (m.empty())
            return;
        if (m.type() == CV_32F)
            f = m;
        else
            m.convertTo(f, CV_32F);
        for (int r = 0; r < f.rows; ++r)
            for (int c = 0; c < f.cols; ++c)
                out << f.at<float>(r, c) << ' ';
    };
    // The header order is eigenvector columns and rows, then mean columns and rows, and
    // unserialize reads them back in this order. For example, 3 eigenvectors of 4 values with a
    // one-row mean give 4 3 4 1, followed by 12 + 4 numbers.
    out << object.eigenvectors.cols << ' ' << object.eigenvectors.rows << ' ' << object.mean.cols << ' '
        << object.mean.rows << ' ';
    write_matrix(object.eigenvectors);
    write_matrix(object.mean);
}

namespace {

// Sizes beyond this are not a model file; they are refused rather than allocated.
constexpr long long kMaxMatrixElements = 50'000'000;

bool read_matrix(std::istream &in, cv::Mat &m, int cols, int rows)
{
    // The product is taken in 64 bits, so two large ints cannot overflow before the limit check.
    // Negative sizes are refused as well.
    if (rows < 0 || cols < 0 || static_cast<long long>(rows) * cols > kMaxMatrixElements)
        return false;
    // A float matrix that already has the right shape is filled in place; otherwise a zeroed one
    // replaces it. On a short stream the elements already read stay, and the rest keep their old
    // or zero values.
    if (m.rows != rows || m.cols != cols || m.type() != CV_32F)
        m = cv::Mat::zeros(rows, cols, CV_32F);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (!(in >> m.at<float>(r, c)))
                return false;
    return true;
}

} // namespace

void Serializer<cv::PCA>::unserialize(std::istream &in, cv::PCA &object)
{
    int ecols = 0, erows = 0, mcols = 0, mrows = 0;
    // Any failure stops reading and leaves the later matrices as they were.
    if (!(in >> ecols >> erows >> mcols >> mrows))
        return;
    if (!read_matrix(in, object.eigenvectors, ecols, erows))
        return;
    read_matrix(in, object.mean, mcols, mrows);
}

// ---- UnknownTypedValue ----

std::ostream &operator<<(std::ostream &out, const XConfigImpl::UnknownTypedValue &)
{
    return out;
}

std::istream &operator>>(std::istream &in, XConfigImpl::UnknownTypedValue &)
{
    return in;
}

// ---- XConfigImpl ----

XConfigImpl::XConfigImpl()
{
    // These are the built-in type words. An entry read under one of them is parsed at load time;
    // any other word waits as UnknownTypedValue until map_type registers it.
    types["int"] = TypeDescriptorFactory<int>::get();
    types["char"] = TypeDescriptorFactory<char>::get();
    types["float"] = TypeDescriptorFactory<float>::get();
    types["double"] = TypeDescriptorFactory<double>::get();
    types["bool"] = TypeDescriptorFactory<bool>::get();
    types["string"] = TypeDescriptorFactory<std::string>::get();
}

void XConfigImpl::unref()
{
    // The body starts at a count of one for the handle that created it and is deleted along with
    // the last handle.
    if (--refcount == 0)
        delete this;
}

// ---- XConfig ----

XConfig::XConfig()
    : impl_(new XConfigImpl)
{
}

XConfig::XConfig(const XConfig &other)
    : impl_(other.impl_)
    , square_(other.square_)
{
    // The copy shares the body and counts itself in it. The square flag is copied per handle, not
    // shared.
    ++impl_->refcount;
}

XConfig &XConfig::operator=(const XConfig &other)
{
    // Raise first so that assigning a handle of the same body never frees it.
    ++other.impl_->refcount;
    impl_->unref();
    impl_ = other.impl_;
    square_ = other.square_;
    return *this;
}

XConfig::~XConfig()
{
    impl_->unref();
}

XValue &XConfig::operator[](const std::string &key)
{
    // std::map inserts a default XValue for a missing key, so this also creates keys; use find to
    // check for a key without inserting it.
    return impl_->values[key];
}

const XValue *XConfig::find(const std::string &key) const
{
    auto it = impl_->values.find(key);
    return it == impl_->values.end() ? nullptr : &it->second;
}

const TypeDescriptor *XConfig::type_for(const std::string &type_word) const
{
    auto it = impl_->types.find(type_word);
    return it == impl_->types.end() ? nullptr : it->second;
}

void XConfig::register_type(const std::string &type_word, const TypeDescriptor *descriptor)
{
    // Registering a word again replaces its descriptor. Values converted earlier keep the old
    // descriptor, because they are no longer UnknownTypedValue.
    impl_->types[type_word] = descriptor;
    for (auto &[key, value] : impl_->values) {
        if (!value.holds<XConfigImpl::UnknownTypedValue>())
            continue;
        const auto &unknown = value.ref<XConfigImpl::UnknownTypedValue>();
        if (unknown.type_name != type_word)
            continue;
        // The text is copied out because unserializing overwrites the slot that holds the
        // UnknownTypedValue it refers to.
        const std::string text = unknown.value;
        std::istringstream in(text);
        value.unserialize_from_stream(in, descriptor);
    }
}

namespace {

void skip_blanks(std::istream &in)
{
    in >> std::ws;
}

} // namespace

void XConfig::load_from_stream(std::istream &in)
{
    std::string type_word, key, value;
    // Each pass reads one entry. The loop also ends when reading the next type word fails at the
    // end of input, and every entry read so far is kept.
    while (!in.fail()) {
        type_word.clear();
        key.clear();
        value.clear();
        value.reserve(2000);

        // Head: type word, key, "=".
        char equals_sign = 0;
        in >> type_word >> key >> equals_sign;
        const bool head_good = !in.fail() && equals_sign == '=';
        skip_blanks(in);

        // Value: quoted pieces joined, or everything up to the next ";".
        bool value_good = false;
        if (head_good) {
            skip_blanks(in);
            // Adjacent quoted pieces are joined, so "ab" "cd"; yields abcd. Each further quote
            // starts or ends a piece.
            if (in.peek() == '"') {
                bool closed = true;
                while (in.peek() == '"') {
                    in.get();
                    std::string piece;
                    std::getline(in, piece, '"');
                    // Reaching the end of input before the closing quote leaves the value
                    // unterminated, and the entry is dropped.
                    if (in.eof() || in.fail()) {
                        closed = false;
                        break;
                    }
                    value += piece;
                    skip_blanks(in);
                }
                if (closed) {
                    char semicolon = 0;
                    in >> semicolon;
                    value_good = !in.fail() && semicolon == ';';
                }
            } else {
                // Unquoted text runs up to the semicolon and keeps any blanks before it. Reaching
                // the end of input without a semicolon counts as malformed.
                std::getline(in, value, ';');
                value_good = !in.fail() && !in.eof();
            }
            if (value_good)
                skip_blanks(in);
        }
        if (!head_good || !value_good)
            break;

        // A repeated key replaces the earlier value.
        XValue &slot = impl_->values[key];
        if (const TypeDescriptor *descriptor = type_for(type_word)) {
            XValue read(value, descriptor);
            slot.assign(read);
        } else {
            // The raw text is kept with its word, so register_type can parse it and save_to_stream
            // can write it back.
            slot.assign(XConfigImpl::UnknownTypedValue{value, type_word});
        }
    }
}

bool XConfig::load_from_file(const std::string &path, std::string *error)
{
    // A folder opens like a file but reads as nothing: it is no model file either.
    std::error_code ignored;
    std::ifstream in;
    // The error_code overload keeps a missing path from throwing. A folder is never opened, so it
    // is reported as not found.
    if (!std::filesystem::is_directory(path, ignored))
        in.open(path);
    if (!in.is_open()) {
        const std::string message = "Error, file not found: " + path + "\n";
        XDiagnostics::print("%s", message.c_str());
        if (error)
            *error = message;
        return false;
    }
    load_from_stream(in);
    return true;
}

std::string XConfig::type_word_of(const XValue &value) const
{
    if (value.holds<XConfigImpl::UnknownTypedValue>())
        return value.ref<XConfigImpl::UnknownTypedValue>().type_name;
    // The lookup goes by descriptor pointer in key order, so when two words share a descriptor the
    // alphabetically first one is written.
    for (const auto &[word, descriptor] : impl_->types)
        if (descriptor == value.descriptor())
            return word;
    return {};
}

void XConfig::save_to_stream(std::ostream &out) const
{
    // Nine significant digits carry every float exactly through its text form.
    const auto old_precision = out.precision(9);
    for (const auto &[key, value] : impl_->values) {
        // Empty values and values of unregistered type are skipped, so they are absent from a
        // saved file.
        if (value.empty())
            continue;
        const std::string word = type_word_of(value);
        if (word.empty())
            continue;
        std::string text;
        // Unknown values are written back with their stored text, so entries of types that are
        // never registered survive a load and a save.
        if (value.holds<XConfigImpl::UnknownTypedValue>()) {
            text = value.ref<XConfigImpl::UnknownTypedValue>().value;
        } else {
            std::ostringstream s;
            s.precision(9);
            value.serialize_to_stream(s);
            text = s.str();
        }
        out << word << ' ' << key << " = \"" << text << "\";\n";
    }
    out.precision(old_precision);
}

bool XConfig::save_to_file(const std::string &path) const
{
    std::ofstream out(path, std::ios::trunc);
    if (!out.is_open())
        return false;
    save_to_stream(out);
    out.flush();
    // Returns false when the stream state shows that a write or the flush failed.
    return static_cast<bool>(out);
}
