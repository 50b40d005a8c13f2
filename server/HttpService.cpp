/*
 * Builds one-line plain-text answers and cuts the query off a request target.
 */
#include "server/HttpService.h"

#include <string>

namespace gameserver {

HttpResponse textAnswer(int status, std::string_view reason) {
    HttpResponse response(static_cast<boost::beast::http::status>(status), 11);
    response.set(boost::beast::http::field::content_type, kPlainText);
    response.body() = std::string(reason) + "\n";
    return response;
}

std::string_view targetPath(std::string_view target) {
    // Without a '?' find returns npos, and substr then yields the whole target.
    return target.substr(0, target.find('?'));
}

}  // namespace gameserver
