#pragma once
#include "DemoModel.h"

#include <QString>

namespace demo {

// Writes the library under `libDir`: the catalogue Index.htm and one folder per document with its
// own Index.htm, in Windows-1251 HTML with an anchor "p<N>" before every numbered point (and "r<N>"
// before every section). Existing pages are overwritten. Returns the number of pages written; throws
// std::runtime_error when a page cannot be written or a text does not fit the code page.
int writeLibrary(const QString& libDir, const Model& model);

// Whether the page of the document with this code marks its anchors with id="..." instead of
// <a name="...">, and whether it declares its code page in a <meta> element.
bool pageUsesIdAnchors(int docCode);
bool pageDeclaresCharset(int docCode);

} // namespace demo
