<svg xmlns="http://www.w3.org/2000/svg" width="36" height="36" viewBox="0 0 36 36">
<polyline points="5.73,13.91 33.00,13.91" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="5.73,22.09 33.00,22.09" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="13.91,13.91 13.91,5.73" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="19.36,13.91 19.36,5.73" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="24.82,13.91 24.82,5.73" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="30.27,13.91 30.27,5.73" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="13.91,22.09 13.91,30.27" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="19.36,22.09 19.36,30.27" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="24.82,22.09 24.82,30.27" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="30.27,22.09 30.27,30.27" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="3.00,13.91 5.73,13.91" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="3.00,22.09 5.73,22.09" fill="none" stroke="#000000" stroke-width="1"/>
</svg>
