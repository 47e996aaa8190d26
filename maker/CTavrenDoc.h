#pragma once

// CTavrenDoc: the sample maker's document. It holds no data: a new document is empty, and
// loading or saving it reads and writes nothing.

class CTavrenDoc {
public:
    bool OnNewDocument() { return true; }
};
