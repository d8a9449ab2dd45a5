#pragma once

#include <QByteArray>
#include <QList>

// Store files that cannot be read, each for its own reason.
namespace malformed_stores {

// Files whose text is not valid JSON: the store itself cannot be made.
inline QList<QByteArray> notJson() {
  return {
      R"({"pkrmapp.k":["a","b)",                 // cut off
      R"({"pkrmapp.k":["a"]} x)",                // trailing text
      " \n",                                     // white space only
      "{\"pkrmapp.k\":[\"\xff\"]}",              // invalid UTF-8 in our value
      "{\"other\":\"\xc3(\",\"pkrmapp.k\":[]}",  // invalid UTF-8 in a foreign member
      "{\"other\":\"\xc0\xaf\"}",                // overlong encoding
      "{\"other\":1e400}",                        // a number beyond any double
  };
}

// Files of valid JSON whose top level is not an object.
inline QList<QByteArray> notAnObject() {
  return {
      R"(["{\"title\":\"忘年会\",\"photoPathList\":[]}"])",  // a list of sets without its object
      "[]",
      "null",
      R"("x")",
      "42",
      "true",
  };
}

// Values under "photoListKey" that are not a list of sets; the first set of each list is good.
inline QList<QByteArray> badPhotoLists() {
  const QByteArray good = R"("{\"title\":\"ok\",\"photoPathList\":[]}")";
  return {
      R"("not a list")",
      R"({"a":1})",
      "[" + good + ",1]",
      "[" + good + R"(,"{\"title\":")]",
      "[" + good + R"(,"[]"])",
      "[" + good + R"(,"\"text\""])",
      "[" + good + R"(,"{\"photoPathList\":[]}"])",
      "[" + good + R"(,"{\"title\":7,\"photoPathList\":[]}"])",
      "[" + good + R"(,"{\"title\":\"t\"}"])",
      "[" + good + R"(,"{\"title\":\"t\",\"photoPathList\":\"/p.jpg\"}"])",
  };
}

// Whole store files holding each bad photo list.
inline QList<QByteArray> withBadPhotoLists() {
  QList<QByteArray> files;
  for (const QByteArray& value : badPhotoLists()) files.append(R"({"pkrmapp.photoListKey":)" + value + "}");
  return files;
}

}  // namespace malformed_stores
