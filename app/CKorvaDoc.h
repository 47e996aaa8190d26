#pragma once

// CKorvaDoc: the single document of KORVA. It holds no data; a new document has only the
// framework's title for an unnamed document, and saving or loading reads and writes nothing.

#include <string>

class CKorvaDoc {
public:
    // The title of a new, unnamed document (cp932).
    const std::string& Title() const { return title_; }

    // Creating a new document does nothing beyond the framework's default. Returns true.
    bool OnNewDocument() { return true; }

private:
    std::string title_ = UntitledTitle();

    static std::string UntitledTitle();
};
