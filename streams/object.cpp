/*
 * Disposes of objects in two steps: contents are released by virtual call while the object is
 * whole, then it is deleted.
 */
#include "streams/object.h"

void DisposeObject(TObject* object)
{
    if (!object)
        return;
    object->ReleaseContents();
    delete object;
}

void DisposeStreamable(TStreamable* object)
{
    if (!object)
        return;
    if (TObject* whole = dynamic_cast<TObject*>(object))
        whole->ReleaseContents();
    delete object;
}
