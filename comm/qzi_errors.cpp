/*
 * Translates the library's result codes into fixed texts by searching a constant table, and copies
 * a text into a caller's buffer on request.
 */
#include "comm/qzi_errors.h"

#include <cstring>

namespace {

struct ErrorText {
  int code;
  const char* text;
};

// The codes have gaps, for example between -6 and -11, so the table is searched by value and
// cannot be indexed by the code.
constexpr ErrorText kErrorTexts[] = {
    {0, "[QZI]成功."},
    {-1, "[QZI]失败."},
    {-2, "[QZI]通讯超时."},
    {-3, "[QZI]无法和服务器建立连接[C]，请检查服务器的IP和端口号."},
    {-4, "[QZI]发送数据出错."},
    {-5, "[QZI]接收数据出错."},
    {-6, "[QZI]内部错误，没有结果."},
    {-11, "[QZI]无法和服务器正常通讯[E]，请检查服务器的IP和端口号."},
    {-12, "[QZI]无法和服务器正常通讯[L]，请检查服务器的IP和端口号."},
    {-14, "[QZI]调用参数错误."},
    {-15, "[QZI]已经初始化过了."},
    {-16, "[QZI]初始化错误."},
    {-17, "[QZI]接口还没有初始化."},
    {-18, "[QZI]接口启动失败."},
    {-19, "[QZI]接口停止失败."},
    {-20, "[QZI]和服务器的连接还未建立，无法执行命令."},
    {-21, "[QZI]接口已经启动了."},
    {-22, "[QZI]定义了回调函数，无法通过API接收推送数据."},
    {-23, "[QZI]无法创建连接的socket套接字，连接失败."},
    {-24, "[QZI]无法解析域名，请检查服务器地址设置是否正确，连接失败."},
    {-25, "[QZI]SOCKS代理不支持域名，连接失败."},
    {-26, "[QZI]无法连接SOCKS代理服务器，可能SOCKS代理服务器没开或者设置错误，连接失败."},
    {-27, "[QZI]无法向SOCKS代理服务器发送数据，连接失败."},
    {-28, "[QZI]无法从SOCKS代理服务器接收数据，连接失败."},
    {-29, "[QZI]SOCKS代理服务器密码校验失败，连接失败."},
    {-30, "[QZI]服务器拒绝连接，可能服务器没开或者端口号设置不对，连接失败."},
    {-31, "[QZI]服务器没有找到，可能是服务器地址设置错误，连接超时."},
    {-32, "[QZI]没有能够到达服务器的路由，可能本地网络设置有问题，连接失败."},
    {-33, "[QZI]无法连接HTTP代理服务器，可能HTTP代理服务器没开或者设置错误，连接失败."},
    {-34, "[QZI]无法向HTTP代理服务器发送数据，连接失败."},
    {-35, "[QZI]无法从HTTP代理服务器接收数据，连接失败."},
    {-36, "[QZI]HTTP代理服务器密码校验失败，连接失败."},
    {-100, "[QZI]系统错误，连接号越界，无法进行操操作."},
    {-1000, "[QZI]检查到退出信号1."},
    {-1001, "[QZI]检查到退出信号2."},
};

}  // namespace

// The result points to a string literal: it stays valid for the whole run and must not be freed or
// changed.
const char* QziErrorText(int code) {
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.code == code) return entry.text;
  }
  return "[QZI]失败.";
}

int QZI_GetErrorText(int code, char* buffer, int bufferSize) {
  if (buffer != nullptr && bufferSize > 0) {
    // strncpy writes no terminator when the text fills its limit. With a size of 8 it copies at
    // most 7 bytes, and the next line ends them.
    std::strncpy(buffer, QziErrorText(code), static_cast<std::size_t>(bufferSize - 1));
    buffer[bufferSize - 1] = '\0';
  }
  return code;
}
