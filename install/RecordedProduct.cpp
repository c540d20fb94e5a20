#include "install/RecordedProduct.h"

Product asRecorded (Product product, const PlacedFiles& record)
{
    product.version = record.version;
    product.sha256 = record.packageSha256;
    product.size = record.packageSize;
    product.downloadUrl = record.packageUrl;
    product.installedFormats.removeString ("App");

    for (const auto& bundle : record.bundles)
        if (bundle.path.endsWith (".app"))
            product.installedFormats.add ("App");

    return product;
}
