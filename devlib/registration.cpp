#include "devlib/registration.h"

#include "devlib/catalogue.h"
#include "devlib/dev_records.h"
#include "devlib/fam_code.h"
#include "devlib/kernel.h"
#include "devlib/name_records.h"
#include "devlib/wave_pin.h"
#include "streams/registry.h"

int RegisterDevlibStreamables()
{
    RegisterStreamsStreamables();
    static TStreamableRegistration dev("TDev", TDev::CreateForRead);
    static TStreamableRegistration memDev("TMemDev", TMemDev::CreateForRead);
    static TStreamableRegistration addTab("TAddTabMemDev", TAddTabMemDev::CreateForRead);
    static TStreamableRegistration memTest("TMemDevTest", TMemDevTest::CreateForRead);
    static TStreamableRegistration famCode("TFamCode", TFamCode::CreateForRead);
    static TStreamableRegistration wave("TWaveCode", TWaveCode::CreateForRead);
    static TStreamableRegistration pin("TPinCode", TPinCode::CreateForRead);
    static TStreamableRegistration varName("TVarName", TVarName::CreateForRead);
    static TStreamableRegistration bvarName("TBVarName", TBVarName::CreateForRead);
    static TStreamableRegistration dn("TDN", TDN::CreateForRead);
    static TStreamableRegistration dnCol("TDNCol", TDNCol::CreateForRead);
    static TStreamableRegistration device("TDevice", TDevice::CreateForRead);
    static TStreamableRegistration devPool("TDevPool", TDevPool::CreateForRead);
    static TStreamableRegistration vendor("TVendor", TVendor::CreateForRead);
    static TStreamableRegistration devices("TDeviceCollection", TDeviceCollection::CreateForRead);
    static TStreamableRegistration vendors("TVendorCollection", TVendorCollection::CreateForRead);
    static TStreamableRegistration kernel("TKernel", TKernel::CreateForRead);
    static TStreamableRegistration version("TVersion", TVersion::CreateForRead);
    return 1;
}
