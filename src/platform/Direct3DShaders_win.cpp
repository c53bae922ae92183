#include "Direct3DShaders.h"

#include <d3dcommon.h>
#include <windows.h>

#include <cstring>

namespace {
// The opening that every shader of Qt Quick's has, cut down to one value.
constexpr char probeShader[] = R"(cbuffer buf : register(b0)
{
    row_major float4x4 _26_qt_Matrix : packoffset(c0);
    float _26_qt_Opacity : packoffset(c4);
};

float4 main(float4 position : SV_Position) : SV_Target
{
    return _26_qt_Matrix[0] * _26_qt_Opacity;
}
)";

using D3DCompileFunction = HRESULT(WINAPI *)(const void *, SIZE_T, const char *, const D3D_SHADER_MACRO *,
                                             ID3DInclude *, const char *, const char *, UINT, UINT,
                                             ID3DBlob **, ID3DBlob **);
} // namespace

std::string direct3DShaderFailure() {
    // The compiler Qt itself loads, from the system's folder.
    HMODULE compiler = LoadLibraryExW(L"d3dcompiler_47.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!compiler)
        return "d3dcompiler_47.dll cannot be loaded";
    auto compile = reinterpret_cast<D3DCompileFunction>(
        reinterpret_cast<void *>(GetProcAddress(compiler, "D3DCompile")));
    if (!compile) {
        FreeLibrary(compiler);
        return "d3dcompiler_47.dll has no D3DCompile";
    }
    ID3DBlob *code = nullptr;
    ID3DBlob *errors = nullptr;
    const HRESULT result = compile(probeShader, std::strlen(probeShader), nullptr, nullptr, nullptr, "main",
                                   "ps_5_0", 0, 0, &code, &errors);
    std::string failure;
    if (FAILED(result)) {
        failure = "HLSL shader compilation failed";
        if (errors && errors->GetBufferSize() > 0) {
            std::string message(static_cast<const char *>(errors->GetBufferPointer()), errors->GetBufferSize());
            while (!message.empty() && (message.back() == '\0' || message.back() == '\n' || message.back() == '\r'))
                message.pop_back();
            failure += ": " + message;
        }
    }
    if (code)
        code->Release();
    if (errors)
        errors->Release();
    FreeLibrary(compiler);
    return failure;
}
