#pragma once

#include <QString>

// How screens ask for a document in the PDF viewer: a file (empty when the document is missing)
// and a zero-based page index.
namespace PdfViewerRequest {

// The viewer's page index for a document page numbered from 1; -1 (do not open) below 1.
inline int pageIndexForPage(int page)
{
    return page >= 1 ? page - 1 : -1;
}

} // namespace PdfViewerRequest
