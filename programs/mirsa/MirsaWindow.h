#pragma once

// MirsaWindow: the window of the picture viewer MIRSA. It shows one picture file in its client
// area, at its own size (reduced to fit the screen, keeping its proportions). The picture is
// read with KORVA's decoder plug-in for its extension where one serves it, else with Qt's
// readers. The picture is
// decoded on a worker thread, so that the window answers requests through the window registry
// while it decodes; during that time the caption is the file name followed by "-(0%)", as the
// sample maker expects of a viewer that is still decoding. Afterwards the caption is the file
// name; a progress caption that another program sets after the decode has ended is put back,
// so that nobody waits for a decode that is over.

#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <thread>

class PluginSlots;

class MirsaWindow : public QWidget {
    Q_OBJECT
public:
    // `failed` is called (once) with the reason when the file cannot be read. The plug-ins
    // outlive the window.
    MirsaWindow(QString file, const PluginSlots& plugins,
        std::function<void(const QString& reason)> failed);
    ~MirsaWindow() override;

    // Starts decoding the file.
    void Open();

    bool Decoded() const { return !picture_.isNull(); }

    // The caption while the file is decoded, and after.
    static QString DecodingCaption(const QString& file);
    static QString PictureCaption(const QString& file);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Show(QImage picture, const QString& reason);

    QString file_;
    const PluginSlots& plugins_;
    std::function<void(const QString&)> failed_;
    QImage picture_;
    bool decoding_ = false;
    // Whether the drawn picture has been announced: its caption set and the window published.
    bool announced_ = false;
    std::thread decoder_;
};
