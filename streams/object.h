// Roots of the persistent-object framework: TObject (every stored record, collection and
// resource file) and TStreamable (every class that an object stream can read and write).
#pragma once

class ipstream;
class opstream;

class TObject {
public:
    virtual ~TObject() = default;
    // Releases what the object owns; nothing here. Disposal is ReleaseContents, then delete.
    virtual void ReleaseContents() {}
};

// Interface of every stored class. A stored class also provides
//   static TStreamable* CreateForRead();
// returning a new empty object. Build it with `new T()` from a class whose default
// constructor is not user-provided (or whose every field has a default member
// initialiser), so that every field starts at zero before Read fills it.
class TStreamable {
public:
    virtual ~TStreamable() = default;
    // The class's registered stream name; heads each stored object.
    virtual const char* GetStreamName() const = 0;
    // Reads the fields in stored order and returns the whole object (normally `this`).
    // A failed read leaves the stream failed (ipstream::Failed); the caller disposes.
    virtual TStreamable* Read(ipstream& is) = 0;
    // Writes the fields in the same order; failures leave the stream failed.
    virtual void Write(opstream& os) const = 0;
};

// ReleaseContents, then delete. Null does nothing.
void DisposeObject(TObject* object);
// Disposes of any stored object: a TObject is released first; every object is then
// deleted through its virtual destructor. Null does nothing.
void DisposeStreamable(TStreamable* object);
