#include "app/CKorvaDoc.h"

#include "platform/Text.h"

// The Japanese framework names an unnamed document "無題" ("Untitled").
std::string CKorvaDoc::UntitledTitle()
{
    return platform::Cp932FromUtf8("無題");
}
