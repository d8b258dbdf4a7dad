/*
 * Writes the document's source while a filtering message handler is installed, then puts the
 * previous handler back. The filter drops only the matching warning and passes every other message
 * to the handler it replaced.
 */
#include "PdfSource.h"

#include <QVariant>

namespace {

QtMessageHandler g_outer = nullptr;

void filtered(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && PdfSource::isSpurious(message))
        return;
    if (g_outer)
        g_outer(type, context, message);
}

} // namespace

bool PdfSource::isSpurious(const QString &message)
{
    return message == QLatin1String("QCoreApplication::postEvent: Unexpected null receiver");
}

void PdfSource::assign(QObject *document, const QUrl &url)
{
    if (!document)
        return;
    // Main thread, synchronous: the handler is in place exactly for this property write.
    g_outer = qInstallMessageHandler(filtered);
    document->setProperty("source", url);
    qInstallMessageHandler(g_outer);
    g_outer = nullptr;
}
