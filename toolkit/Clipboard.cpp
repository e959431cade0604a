// The clipboard through Qt Gui. Qt's clipboard belongs to the GUI application and its thread:
// without one, or from another thread, there is none to use.
#include "toolkit/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>
#include <memory>

namespace dduv {

namespace {

QClipboard* SystemClipboard() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) return nullptr;
    return QGuiApplication::clipboard();
}

}  // namespace

bool SetClipboardFormats(const std::vector<TClipboardFormat>& Formats) {
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard) return false;
    auto data = std::make_unique<QMimeData>();
    for (const TClipboardFormat& f : Formats)
        data->setData(QString::fromStdString(f.MimeType),
                      QByteArray(f.Bytes.data(), static_cast<qsizetype>(f.Bytes.size())));
    clipboard->setMimeData(data.release());   // the clipboard owns it from here
    return true;
}

bool GetClipboardFormat(const std::string& MimeType, std::string& Bytes) {
    Bytes.clear();
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard) return false;
    const QMimeData* data = clipboard->mimeData();
    const QString type = QString::fromStdString(MimeType);
    if (!data || !data->hasFormat(type)) return false;
    const QByteArray bytes = data->data(type);
    Bytes.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

}  // namespace dduv
