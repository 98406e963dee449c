import { ColorToastPage, installToastBridge } from '../capture';
import { mountPage } from './mount';

installToastBridge();
mountPage(<ColorToastPage />, { showWindow: false });
